/*
 * Lays out its content in a padded column and paints the panel behind it. Colours and contrast are
 * read at each paint, so nothing needs recomputing when they change.
 */
#include "ui/kit/Card.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QPainter>
#include <QVBoxLayout>

Card::Card(QWidget* parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(24, 24, 24, 24);
    m_layout->setSpacing(14);
    m_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    KitPainting::followEnvironment(this);
}

void Card::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance a = appearanceOf(this);
    // The border is stroked after the fill and over the same shape, so that the surface colour
    // does not cover it.
    const QRectF shape(rect());
    KitPainting::fillRounded(painter, shape, cornerRadius, Palette::surface(a));
    const qreal opacity = KitEnvironment::current().increasedContrast() ? 0.3 : 0.035;
    KitPainting::strokeInside(painter, shape, cornerRadius, 1.0, Palette::primary(a, opacity));
}
