/*
 * Paints a control's background pane in one of two looks and tracks the pointer for it.
 * ControlGlass holds the fixed choices (radius, tint, interactivity) and gets everything that
 * varies as a State, so painting has no hidden inputs. GlassSurface assembles that State at each
 * paint from the environment and its own hover and press flags, and its mouse handlers just flip
 * those flags and ask for a repaint.
 */
#include "ui/kit/ControlGlass.h"
#include "ui/kit/Palette.h"

#include "ui/kit/KitPainting.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {

} // namespace

void ControlGlass::paint(QPainter& painter, const QRectF& rect, const State& state) const
{
    const Appearance a = state.appearance;
    // Limits the radius to half the shorter side, where the ends become half circles: a radius of
    // 20 on a 100 × 30 pane becomes 15.
    const qreal radius = qMin(cornerRadius, qMin(rect.width(), rect.height()) / 2);
    if (state.look == GlassLook::material) {
        // The material: opaque under reduce transparency, else see-through like a frosted pane.
        const QColor fill =
            state.reduceTransparency ? Palette::surface(a) : Palette::withAlpha(Palette::surface(a), 0.78);
        KitPainting::fillRounded(painter, rect, radius, fill);
        KitPainting::strokeInside(painter, rect, radius, 1.0, Palette::hairline(a));
        return;
    }
    // The glass: a thin pane with a tint, a light edge and a sheen towards the top.
    KitPainting::fillRounded(painter, rect, radius, Palette::withAlpha(Palette::surface(a), 0.5));
    if (tint) {
        // The tint's own alpha is scaled, not replaced, so a half-transparent tint ends up at
        // 0.425.
        KitPainting::fillRounded(painter, rect, radius, Palette::withAlpha(*tint, 0.85 * tint->alphaF()));
    }
    // The layers build on each other, so their order matters: surface, tint, sheen, pointer
    // feedback, then the edges on top.
    QLinearGradient sheen(rect.topLeft(), rect.bottomLeft());
    sheen.setColorAt(0, QColor(255, 255, 255, a == Appearance::dark ? 28 : 90));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sheen);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
    // A press wins over hovering, with twice the opacity.
    if (interactive && state.enabled && (state.pressed || state.hovered)) {
        KitPainting::fillRounded(painter, rect, radius, Palette::primary(a, state.pressed ? 0.08 : 0.04));
    }
    KitPainting::strokeInside(painter, rect, radius, 1.0, QColor(255, 255, 255, a == Appearance::dark ? 40 : 150));
    KitPainting::strokeInside(painter, rect, radius, 1.0, Palette::hairline(a));
}

GlassSurface::GlassSurface(ControlGlass glass, QWidget* parent) : QWidget(parent), m_glass(std::move(glass))
{
    KitPainting::followEnvironment(this);
}

void GlassSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KitEnvironment& environment = KitEnvironment::current();
    // The values are positional and must follow the order of State's fields; swapping two of the
    // bools would still compile.
    const ControlGlass::State state{
        appearanceOf(this), environment.glassLook(), environment.reduceTransparency(), isEnabled(), m_hovered,
        m_pressed};
    m_glass.paint(painter, QRectF(rect()), state);
}

void GlassSurface::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void GlassSurface::leaveEvent(QEvent* event)
{
    m_hovered = false;
    // Leaving also clears the press, so the pane does not stay darkened once the pointer has gone.
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void GlassSurface::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    update();
    // The press matters here only for the look; ignoring the event lets Qt pass it on to the
    // parent widget.
    event->ignore();
}

void GlassSurface::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    update();
    event->ignore();
}
