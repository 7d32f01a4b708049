/*
 * Decides from one question, whether a page has a tile colour, both how its icon is painted and
 * which ink its symbol gets. Painting asks for the tile first: with one it fills a rounded square
 * and draws the symbol on it, without one it draws the symbol alone. The ink comes from the same
 * lookup, so a page given a new tile gets a white symbol with no further change.
 */
#include "ui/main/SidebarIcon.h"

#include "core/TranslationMode.h"
#include "dictation/SidebarPages.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Symbols.h"

namespace {

// The grey of the home tile, made once.
const QColor& sidebarHomeGrey()
{
    static const QColor grey(160, 160, 165);
    return grey;
}

} // namespace

std::optional<QColor> SidebarIcon::tileColor(AppModel::Page page, Appearance appearance)
{
    const bool dark = appearance == Appearance::dark;
    switch (page) {
    case AppModel::Page::home:
        return dark ? QColor(Qt::white) : sidebarHomeGrey();
    case AppModel::Page::translation:
        return Palette::modeTint(TranslationMode::microphone, appearance);
    case AppModel::Page::crossApp:
        return Palette::modeTint(TranslationMode::systemAudio, appearance);
    case AppModel::Page::localVideo:
        return Palette::modeTint(TranslationMode::media, appearance);
    default:
        return std::nullopt;
    }
}

QColor SidebarIcon::symbolColor(AppModel::Page page, Appearance appearance)
{
    // Home swaps its two colours with the appearance: white on grey in light, grey on white in
    // dark. The general rule below would draw white on the white dark tile.
    if (page == AppModel::Page::home) {
        return appearance == Appearance::dark ? sidebarHomeGrey() : QColor(Qt::white);
    }
    return tileColor(page, appearance) ? QColor(Qt::white) : Palette::secondary(appearance);
}

void SidebarIcon::paint(QPainter& painter, const QRectF& box, AppModel::Page page, Appearance appearance)
{
    QRectF icon(0, 0, frame, frame);
    // The frame keeps its size in a box of another height: in a box 38 high its top lies 5 below
    // the box's top.
    icon.moveCenter(box.center());
    const QString symbol = SidebarPages::systemImage(page);
    if (const std::optional<QColor> tile = tileColor(page, appearance)) {
        QRectF square(0, 0, tileSize, tileSize);
        square.moveCenter(icon.center());
        // The kit's feature tile: corners of 0.3 and the symbol at 0.42 of its size.
        KitPainting::fillRounded(painter, square, 0.3 * tileSize, *tile);
        // For the 22-pixel tile this gives corners of 6.6 and a symbol of 9.24.
        Symbols::paint(painter, square, symbol, 0.42 * tileSize, symbolColor(page, appearance));
        return;
    }
    Symbols::paint(painter, icon, symbol, bareSymbolSize, symbolColor(page, appearance));
}
