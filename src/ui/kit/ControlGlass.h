#pragma once

#include "ui/kit/KitEnvironment.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

// The translucent rounded surface under a control. In the glass look it is tinted glass that
// lightens under the pointer and darkens while pressed (when interactive and enabled); in the
// material look it is a translucent material, or the opaque surface colour under reduce
// transparency, with a one-pixel hairline inside its outline, and tint and interactivity have no
// effect.
struct ControlGlass
{
    qreal cornerRadius = 0;
    std::optional<QColor> tint;
    bool interactive = false;

    // What the surroundings say at paint time.
    struct State
    {
        Appearance appearance = Appearance::light;
        GlassLook look = GlassLook::material;
        bool reduceTransparency = false;
        bool enabled = true;
        bool hovered = false;
        bool pressed = false;
    };

    void paint(QPainter& painter, const QRectF& rect, const State& state) const;
};

// A container that draws a ControlGlass behind its children.
class GlassSurface : public QWidget
{
    Q_OBJECT
public:
    explicit GlassSurface(ControlGlass glass, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ControlGlass m_glass;
    bool m_hovered = false;
    bool m_pressed = false;
};
