/*
 * Paints the mock sidebar from fixed measurements, starting at the column's top-left corner. The
 * entry point fills the background, draws the title and the search field, then walks the row table
 * from top to bottom and outlines the column last. A row's rectangle is computed for a column at
 * the origin and then moved to where the column really lies. Its text is translated, fitted to the
 * room beside the icon tile and drawn by the same helper as the title. Between calls only the row
 * table and one shadow object are kept.
 */
#include "ui/onboarding/WalkthroughSidebar.h"
#include "ui/kit/Palette.h"

#include "ui/kit/KitPainting.h"
#include "ui/kit/Symbols.h"
#include "ui/onboarding/SoftShadow.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace WalkthroughSidebar {
namespace {

// The vertical measures stack: 4 + 42 + 9 + 28 puts the first row at 83, directly under the search
// field. Raising one of these four moves the rows down, except the last, which is placed from the
// column's bottom.
constexpr qreal columnPadding = 4;
constexpr qreal buttonsHeight = 42;
constexpr qreal searchTop = 9;
constexpr qreal searchHeight = 28;
constexpr qreal rowHeight = 32;
constexpr qreal gap = 10;
constexpr qreal rowInset = 9;
constexpr qreal rowPadding = 7;
constexpr qreal tileSize = 21;
constexpr qreal cornerRadius = 10;

// QColor::fromRgb ignores the alpha byte of a QRgb, so colours written as plain 0xRRGGBB come out
// opaque.
QColor walkthroughSidebarPick(Appearance appearance, QRgb light, QRgb dark)
{
    return QColor::fromRgb(appearance == Appearance::dark ? dark : light);
}

// Draws `text` with its left end at `x`, centred on `centreY`, at `scale` of the font's size.
void drawLine(QPainter& painter, const QString& text, const QFont& font, qreal scale, qreal x, qreal centreY,
              const QColor& color)
{
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // Moving before scaling keeps `x` and `centreY` in the caller's units; the other way round, a
    // label at 0.8 would also slide towards the origin.
    painter.translate(x, centreY);
    painter.scale(scale, scale);
    // drawText takes the baseline, not the middle. With an ascent of 14 and a descent of 4 the
    // baseline goes 5 below the centre, so the text reaches 9 both above and below it. The metrics
    // are those of the unscaled font because the painter's scale shrinks this offset too.
    painter.drawText(QPointF(0, (metrics.ascent() - metrics.descent()) / 2), text);
    painter.restore();
}

// The settings program's own name heads the column, as desktop settings programs title their sidebar.
void paintTitle(QPainter& painter, const QRectF& column, Appearance appearance)
{
    const qreal centreY = column.top() + columnPadding + buttonsHeight / 2;
    drawLine(painter, QCoreApplication::translate("WalkthroughSidebar", "Settings"), KitPainting::font(15, QFont::Bold),
             1, column.left() + 14, centreY, walkthroughSidebarPick(appearance, 0x242424, 0xEEEEEF));
}

// The field takes its width from `column`, whereas rowRect uses the constant `width`; the two line
// up only in a column 214 wide.
void paintSearch(QPainter& painter, const QRectF& column, Appearance appearance)
{
    const QRectF field(column.left() + rowInset, column.top() + columnPadding + buttonsHeight + searchTop,
                       column.width() - 2 * rowInset, searchHeight);
    KitPainting::fillRounded(painter, field, searchHeight / 2, walkthroughSidebarPick(appearance, 0xDEDEDE, 0x35393B));
    const QColor secondary = Palette::secondary(appearance);
    const QRectF glyph(field.left() + 10, field.center().y() - 7, 14, 14);
    Symbols::paint(painter, glyph, "magnifyingglass"_symbol, 14, secondary);
    drawLine(painter, QCoreApplication::translate("WalkthroughSidebar", "Search"), KitPainting::font(14), 1,
             glyph.right() + 6, field.center().y(), secondary);
}

// Layers go from back to front: selection, tile shadow, tile, rim, symbol, label. The selection
// has to come first, since it covers the full row.
void paintRow(QPainter& painter, const Row& row, const QRectF& rect, Appearance appearance)
{
    // Static, so that one shadow object serves the rows of every repaint.
    static SoftShadow tileShadow;
    if (row.selected) {
        KitPainting::fillRounded(painter, rect, 10, QColor::fromRgb(0x0865D5));
    }
    const QRectF tile(rect.left() + rowPadding, rect.center().y() - tileSize / 2, tileSize, tileSize);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 5, 5);
    tileShadow.paint(painter, tileShape, 1, Palette::withAlpha(Qt::black, 0.16), QPointF(0, 1));
    const QColor tileColor = QColor::fromRgb(row.tile);
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    // The top of the tile is 70% opaque, so what lies behind it, such as the selection's blue,
    // shows through and the tile darkens or lightens accordingly.
    gradient.setColorAt(0, Palette::withAlpha(tileColor, 0.7));
    gradient.setColorAt(1, tileColor);
    painter.fillPath(tileShape, gradient);
    KitPainting::strokeInside(painter, tile, 5, 0.5, Palette::withAlpha(Qt::white, 0.3));
    Symbols::paint(painter, tile, row.symbol, 15, QColor::fromRgb(row.glyph));

    const QFont font = KitPainting::font(14, row.selected ? QFont::Medium : QFont::Normal);
    // The font is chosen before fitting because the selected row's medium weight is measured
    // differently. The label starts 44 from the column's left edge (9 + 7 + 21 + 7), so at its
    // full 147 it ends at 191, 14 short of the row's right edge.
    const FittedLabel fitted = fitLabel(label(row), font, labelWidth);
    const QColor ink = row.selected ? QColor(Qt::white) : walkthroughSidebarPick(appearance, 0x242424, 0xEEEEEF);
    drawLine(painter, fitted.text, font, fitted.scale, tile.right() + rowPadding, rect.center().y(), ink);
}

} // namespace

// A row's position in the table is its index in rowRect, which hard-codes where the groups break
// and pins the last entry to the bottom. Inserting or moving an entry therefore means checking
// those limits as well as `rowCount`.
const std::array<Row, rowCount>& rows()
{
    static const std::array<Row, rowCount> table{{
        {QT_TRANSLATE_NOOP("WalkthroughSidebar", "Network"), "wifi"_symbol, 0x3584E4, 0xFFFFFF, false},
        {QT_TRANSLATE_NOOP("WalkthroughSidebar", "Bluetooth"), "bluetooth"_symbol, 0x3584E4, 0xFFFFFF, false},
        {QT_TRANSLATE_NOOP("WalkthroughSidebar", "Displays"), "display"_symbol, 0x5E5C64, 0xFFFFFF, false},
        {QT_TRANSLATE_NOOP("WalkthroughSidebar", "Sound"), "speaker.wave.3.fill"_symbol, 0x9141AC, 0xFFFFFF, false},
        {QT_TRANSLATE_NOOP("WalkthroughSidebar", "Power"), "power"_symbol, 0x2EC27E, 0xFFFFFF, false},
        {QT_TRANSLATE_NOOP("WalkthroughSidebar", "Notifications"), "bell.badge.fill"_symbol, 0xE01B24, 0xFFFFFF, false},
        {QT_TRANSLATE_NOOP("WalkthroughSidebar", "Applications"), "square.grid.2x2.fill"_symbol, 0x1C71D8, 0xFFFFFF,
         false},
        {QT_TRANSLATE_NOOP("WalkthroughSidebar", "Privacy"), "hand.raised.fill"_symbol, 0x3D3846, 0xFFFFFF, true},
        {QT_TRANSLATE_NOOP("WalkthroughSidebar", "Accessibility"), "accessibility"_symbol, 0x1A5FB4, 0xFFFFFF, false},
        {QT_TRANSLATE_NOOP("WalkthroughSidebar", "Online Accounts"), "at"_symbol, 0xE66100, 0xFFFFFF, false},
        {QT_TRANSLATE_NOOP("WalkthroughSidebar", "Keyboard"), "keyboard.fill"_symbol, 0x77767B, 0xFFFFFF, false},
        {QT_TRANSLATE_NOOP("WalkthroughSidebar", "Mouse & Touchpad"), "computermouse.fill"_symbol, 0x77767B, 0xFFFFFF,
         false},
        {QT_TRANSLATE_NOOP("WalkthroughSidebar", "Printers"), "printer.fill"_symbol, 0x77767B, 0xFFFFFF, false},
        {QT_TRANSLATE_NOOP("WalkthroughSidebar", "Users"), "person.2.fill"_symbol, 0xC64600, 0xFFFFFF, false},
        {QT_TRANSLATE_NOOP("WalkthroughSidebar", "System"), "gearshape"_symbol, 0x5E5C64, 0xFFFFFF, false},
    }};
    return table;
}

// QT_TRANSLATE_NOOP in the table only marks the text for extraction. The lookup happens here on
// each call, under the same context name, so a language change shows at the next paint.
QString label(const Row& row)
{
    return QCoreApplication::translate("WalkthroughSidebar", row.label);
}

// Row 6, for example, has two gaps above it: 83 + 6 × 32 + 2 × 10 = 295. Row 13 ends at 561 and
// the last row starts at `height` - 36, so the two overlap in a column lower than 597.
QRectF rowRect(int index, qreal height)
{
    const qreal left = rowInset;
    const qreal w = width - 2 * rowInset;
    if (index == rowCount - 1) {
        // Pushed to the bottom by the flexible space above it.
        return {left, height - columnPadding - rowHeight, w, rowHeight};
    }
    // Rows 1–2, 3–6, 7–10 and 11–14 form groups with a gap between them.
    const int groupGaps = index < 2 ? 0 : index < 6 ? 1 : index < 10 ? 2 : 3;
    const qreal top = columnPadding + buttonsHeight + searchTop + searchHeight + index * rowHeight + groupGaps * gap;
    return {left, top, w, rowHeight};
}

FittedLabel fitLabel(const QString& text, const QFont& font, qreal available)
{
    const QFontMetricsF metrics(font);
    const qreal natural = metrics.horizontalAdvance(text);
    if (natural <= available) {
        return {1, text};
    }
    const qreal scale = available / natural;
    if (scale >= smallestLabelScale) {
        return {scale, text};
    }
    // The cut is measured at full size but drawn at 0.8, so the text may take 147 / 0.8 = 183.75
    // here and still fit into 147 on the canvas.
    return {smallestLabelScale, metrics.elidedText(text, Qt::ElideRight, available / smallestLabelScale)};
}

void paint(QPainter& painter, const QRectF& column, Appearance appearance)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient background(column.topLeft(), column.bottomLeft());
    background.setColorAt(0, walkthroughSidebarPick(appearance, 0xF0F0F0, 0x1C2427));
    background.setColorAt(1, walkthroughSidebarPick(appearance, 0xECECEC, 0x2B3033));
    QPainterPath shape;
    shape.addRoundedRect(column, cornerRadius, cornerRadius);
    painter.fillPath(shape, background);

    paintTitle(painter, column, appearance);
    paintSearch(painter, column, appearance);
    for (int i = 0; i < rowCount; ++i) {
        paintRow(painter, rows()[std::size_t(i)], rowRect(i, column.height()).translated(column.topLeft()), appearance);
    }
    // Drawn last, so that the outline lies over the background's edge.
    KitPainting::strokeInside(painter, column, cornerRadius, 0.8,
                              walkthroughSidebarPick(appearance, 0xD0D0D0, 0x4B5960));
    painter.restore();
}

} // namespace WalkthroughSidebar
