#include "ui/onboarding/ArtPlacement.h"

#include <QtMath>

#include <algorithm>

namespace ArtPlacement {

QTransform place(QSizeF size, QPointF offset, qreal degrees, Anchor anchor, Tilt tilt)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const QPointF pivot(w / 2, anchor == Anchor::top ? 0.0 : anchor == Anchor::bottom ? h : h / 2);
    // Row vectors: a * b applies a first.
    QTransform transform = QTransform::fromTranslate(-pivot.x(), -pivot.y());
    transform *= QTransform().rotate(degrees);
    transform *= QTransform::fromTranslate(pivot.x(), pivot.y());
    if (tilt.degrees != 0) {
        // About the top edge: a point y below it turns to depth y · sin θ and its height to y · cos θ;
        // the perspective divides both coordinates by 1 + depth · perspective / extent.
        const qreal angle = qDegreesToRadians(tilt.degrees);
        const qreal extent = std::max(w, h);
        const QTransform depth(1, 0, 0, 0, std::cos(angle), std::sin(angle) * tilt.perspective / extent, 0, 0, 1);
        transform *= QTransform::fromTranslate(-w / 2, 0);
        transform *= depth;
        transform *= QTransform::fromTranslate(w / 2, 0);
    }
    transform *= QTransform::fromTranslate(offset.x() - w / 2, offset.y() - h / 2);
    return transform;
}

QPainterPath capsule(QSizeF size)
{
    const qreal radius = std::min(size.width(), size.height()) / 2;
    return rounded(size, radius);
}

QPainterPath ellipse(QSizeF size)
{
    QPainterPath path;
    path.addEllipse(QRectF(QPointF(0, 0), size));
    return path;
}

QPainterPath rounded(QSizeF size, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    return path;
}

} // namespace ArtPlacement
