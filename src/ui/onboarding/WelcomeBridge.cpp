/*
 * Builds the arch as one symmetric cubic; halfway along, its height is 0.25 - 0.75 × 0.3 = 0.025
 * of the rectangle's.
 */
#include "ui/onboarding/WelcomeBridge.h"

QPainterPath WelcomeBridge::path(const QRectF& rect)
{
    const qreal w = rect.width();
    const qreal h = rect.height();
    QPainterPath path;
    path.moveTo(rect.left(), rect.bottom());
    path.cubicTo(rect.left() + 0.3 * w, rect.top() - 0.3 * h, rect.left() + 0.7 * w, rect.top() - 0.3 * h, rect.right(),
                 rect.bottom());
    return path;
}
