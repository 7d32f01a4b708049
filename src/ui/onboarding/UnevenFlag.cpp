#include "ui/onboarding/UnevenFlag.h"

QPainterPath UnevenFlag::path(const QRectF& rect)
{
    const qreal x = rect.left();
    const qreal y = rect.top();
    QPainterPath path;
    path.moveTo(x, y);
    // The control point pulls the curve only part of the way, so the top edge rises about 2 above
    // the rectangle, outside its bounds.
    path.quadTo(rect.center().x(), y - 5, rect.right(), y + 2);
    path.lineTo(rect.right() - 4, rect.bottom());
    path.quadTo(rect.center().x(), rect.bottom() - 4, x, rect.bottom());
    path.closeSubpath();
    return path;
}
