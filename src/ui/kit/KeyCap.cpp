#include "ui/kit/KeyCap.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QPainter>

KeyCap::KeyCap(const QString& label, QWidget* parent) : QWidget(parent), m_label(label)
{
    setFont(KitPainting::font(12, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
    KitPainting::followEnvironment(this);
}

void KeyCap::setLabel(const QString& label)
{
    if (label == m_label) {
        return;
    }
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

QSize KeyCap::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(m_label) + 18, metrics.height() + 10};
}

void KeyCap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance a = appearanceOf(this);
    const QRectF shape(rect());
    KitPainting::fillRounded(painter, shape, 6, Palette::primary(a, 0.045));
    KitPainting::strokeInside(painter, shape, 6, 1.0, Palette::primary(a, 0.1));
    painter.setPen(Palette::primary(a));
    painter.setFont(font());
    painter.drawText(shape, Qt::AlignCenter | Qt::TextSingleLine, m_label);
}
