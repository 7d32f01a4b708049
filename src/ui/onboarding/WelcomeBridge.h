#pragma once

#include <QPainterPath>
#include <QRectF>

// The welcome scene's arched bridge: an open arch from the bottom-left to the bottom-right corner of
// its rectangle, whose control points lie above the rectangle; its top, halfway along, is 0.025 of
// the height below the top edge. It is only ever stroked.
struct WelcomeBridge
{
    static QPainterPath path(const QRectF& rect);
};
