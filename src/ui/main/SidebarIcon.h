#pragma once

#include "dictation/AppModel.h"
#include "ui/kit/Palette.h"

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

// The small icon at the head of a sidebar row: the page's symbol on a coloured 22-pixel tile for the
// home and translation pages, else the bare symbol at 14 pixels in the secondary ink, centred in 28
// by 28.
class SidebarIcon
{
public:
    SidebarIcon() = delete;

    static constexpr qreal frame = 28;
    static constexpr qreal tileSize = 22;
    static constexpr qreal bareSymbolSize = 14;

    // The tile of a page in an appearance; none for pages without one.
    static std::optional<QColor> tileColor(AppModel::Page page, Appearance appearance);
    // The colour the symbol is drawn in.
    static QColor symbolColor(AppModel::Page page, Appearance appearance);
    // Draws the icon of `page` centred in `box`.
    static void paint(QPainter& painter, const QRectF& box, AppModel::Page page, Appearance appearance);
};
