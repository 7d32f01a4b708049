#pragma once

#include <QPainterPath>
#include <QRectF>

// The welcome scene's pennant: its top edge bulges upward, its fly edge leans in by 4 at the
// bottom and its bottom edge bows upward.
struct UnevenFlag
{
    static QPainterPath path(const QRectF& rect);
};
