#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

// One of the four coloured pieces of the Google "G": a ring open on the right with a bar into its
// middle. Each piece is one closed figure of straight lines and cubic Bézier arcs on a 24 × 24 grid
// (origin top left, y down), drawn into a rectangle scaled by its shorter side and centred in it.
class GoogleLogoSegment
{
public:
    enum class Kind
    {
        // The bar with the right-hand arc down to the lower right.
        blue,
        // The lower arc.
        green,
        // The short left arc.
        yellow,
        // The upper arc.
        red,
    };

    static constexpr qreal grid = 24;

    explicit GoogleLogoSegment(Kind kind) : m_kind(kind) {}

    // The piece scaled by min(width, height) / 24 and centred in `rect`.
    QPainterPath path(const QRectF& rect) const;
    // Its fill: 4285F4, 34A853, FBBC05, EA4335.
    QColor color() const;

private:
    // The piece on the 24-unit grid.
    QPainterPath outline() const;

    Kind m_kind;
};
