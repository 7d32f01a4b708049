/*
 * Paints a widget's whole rectangle in one colour, with square or rounded corners. The colour
 * function is called anew at each paint, so the result follows the current appearance without
 * being stored.
 */
#include "ui/onboarding/RoundedFill.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QPainter>

RoundedFill::RoundedFill(qreal radius, Color fill, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_fill(std::move(fill))
{
    KitPainting::followEnvironment(this);
}

QColor RoundedFill::fill() const
{
    // An empty function counts as transparent; calling it would throw.
    return m_fill ? m_fill(appearanceOf(this)) : QColor(Qt::transparent);
}

void RoundedFill::setFill(Color fill)
{
    m_fill = std::move(fill);
    update();
}

void RoundedFill::paintEvent(QPaintEvent*)
{
    const QColor color = fill();
    if (color.alpha() == 0) {
        return;
    }
    QPainter painter(this);
    // A radius of zero or less takes the plain rectangle path, which needs no rounded outline.
    if (m_radius <= 0) {
        painter.fillRect(rect(), color);
        return;
    }
    KitPainting::fillRounded(painter, QRectF(rect()), m_radius, color);
}
