/*
 * Paints and measures the rows of the language list. The name and tag come from the index, but
 * whether the language is chosen comes from the callback, so the view must repaint when the
 * choices change. Painting and measuring share one font and one set of sizes, which keeps the
 * content within the measured height.
 */
#include "ui/main/LanguageHintDelegate.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Symbols.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QFont rowFont()
{
    QFont font;
    font.setPixelSize(int(LanguageHintDelegate::textPixels));
    return font;
}

} // namespace

LanguageHintDelegate::LanguageHintDelegate(Chosen chosen, QObject* parent)
    : QStyledItemDelegate(parent), m_chosen(std::move(chosen))
{
}

void LanguageHintDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Appearance appearance = appearanceOf(option.widget);
    const bool chosen = m_chosen(index.data(tagRole).toString());
    const QRect row = option.rect;
    // The painter is shared with the other rows, so the font and pen set below are undone by the
    // restore() at the end.
    painter->save();
    if (chosen) {
        QColor wash = Palette::accent(appearance);
        wash.setAlphaF(float(chosenWash));
        painter->fillRect(row, wash);
    }
    const QRect inner = row.adjusted(padding, padding, -padding, -padding);
    const int symbolWidth = int(symbolPixels) + 2;
    painter->setFont(rowFont());
    painter->setPen(Palette::primary(appearance));
    // The symbol takes 17 + 2 = 19 and a gap of 8, so the name is elided 27 short of the inner
    // right edge.
    const QRect textBox = inner.adjusted(0, 0, -(symbolWidth + 8), 0);
    const QString name =
        painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textBox.width());
    painter->drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    // QRect::right() is left + width - 1, hence the + 1. In a row 400 wide starting at 0, inner
    // spans 14 to 385 and the box starts at 367, ending flush at 386.
    const QRectF symbolBox(inner.right() - symbolWidth + 1, inner.top(), symbolWidth, inner.height());
    if (chosen) {
        Symbols::paint(*painter, symbolBox, "checkmark.circle.fill"_symbol, symbolPixels, Palette::accent(appearance));
    } else {
        Symbols::paint(*painter, symbolBox, "circle"_symbol, symbolPixels, Palette::secondary(appearance));
    }
    // The row Space and Return act on while the list has the keyboard.
    if (option.state.testFlag(QStyle::State_HasFocus) && KitEnvironment::current().showsFocusRing(option.widget)) {
        KitPainting::focusRing(*painter, QRectF(row), 0, appearance);
    }
    painter->restore();
}

QSize LanguageHintDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QFontMetrics metrics(rowFont());
    // The taller of text and symbol decides: at least 19, which with the padding of 14 twice makes
    // a row no lower than 47.
    const int content = std::max(metrics.height(), int(symbolPixels) + 2);
    return {option.rect.width(), content + 2 * padding};
}
