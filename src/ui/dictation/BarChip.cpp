#include "ui/dictation/BarChip.h"

#include "ui/kit/KitPainting.h"

#include <QPainter>

BarChip::BarChip(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("floatingBarCollapsed"));
    setAccessibleName(tr("Show voice controls"));
    setFocusPolicy(Qt::NoFocus);
}

QColor BarChip::fill()
{
    return QColor(0, 0, 0, qRound(0.76 * 255));
}

QRectF BarChip::capsuleRect(const QSize& size)
{
    return {(size.width() - capsule.width()) / 2.0, (size.height() - capsule.height()) / 2.0, qreal(capsule.width()),
            qreal(capsule.height())};
}

void BarChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box = capsuleRect(size());
    KitPainting::fillRounded(painter, box, box.height() / 2, fill());
}
