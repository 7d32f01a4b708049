/*
 * Draws a separator by filling its whole rectangle, whose height is fixed while its width grows
 * with the layout.
 */
#include "ui/kit/Divider.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QPainter>

Divider::Divider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    KitPainting::followEnvironment(this);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::hairline(appearanceOf(this)));
}
