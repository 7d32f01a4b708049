#pragma once

#include "ui/kit/Palette.h"

#include <QColor>
#include <QWidget>

// The painted bits of a product demo card that only look like something: the window's three dots,
// the still level bars, the imitation stop button, and the two layers that make the film screen a
// rounded, slightly darkened picture. None of them does anything, takes clicks or is read by
// assistive technology.
class DemoDecoration : public QWidget
{
    Q_OBJECT
public:
    enum class Kind
    {
        // Three circles of the primary colour at 22 %, 8 across and 6 apart: a window of no one desktop.
        windowDots,
        // Seven still capsules, 4 wide and 5 apart, in the onboarding blue at 70 %, in a row 40 high
        // (28 compact).
        levelBars,
        // A white stop symbol (14 px) on a red circle, 38 across (28 compact).
        stopButton,
        // Black at 15 % over the whole rectangle.
        filmCover,
        // The card's surface outside a rounded rectangle of radius 13 filling the widget: laid over a
        // picture, it rounds the picture's corners.
        screenCorners,
    };

    static constexpr int dotEdge = 8;
    static constexpr int dotSpacing = 6;
    static constexpr qreal windowDotAlpha = 0.22;
    static constexpr int barWidth = 4;
    static constexpr int barSpacing = 5;
    static constexpr int barHeights[] = {12, 22, 34, 18, 26, 12, 20};
    static constexpr qreal screenRadius = 13;
    static int levelBarsHeight(bool compact) { return compact ? 28 : 40; }
    static int stopEdge(bool compact) { return compact ? 28 : 38; }

    DemoDecoration(Kind kind, bool compact, QWidget* parent = nullptr);

    // Sizes itself for the compact or the regular card.
    void setCompact(bool compact);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    bool m_compact;
};
