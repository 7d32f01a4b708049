/*
 * Paints an icon and one line of text in a single widget. The size hint asks for the whole text
 * while the minimum covers the icon alone, and at widths between them painting shortens the text
 * with an ellipsis. A new text asks for a new layout, but a new symbol only for a repaint, because
 * the symbol's box follows from the text size.
 */
#include "ui/dictation/SymbolLabel.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

SymbolLabel::SymbolLabel(const QString& symbol, const QString& text, qreal pixels, QFont::Weight weight,
                         KitLabel::Ink ink, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_text(text), m_pixels(pixels), m_ink(ink)
{
    setFont(KitPainting::font(pixels, weight));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    KitPainting::followEnvironment(this);
}

void SymbolLabel::setSymbol(const QString& symbol)
{
    if (m_symbol == symbol) {
        return;
    }
    m_symbol = symbol;
    update();
}

void SymbolLabel::setText(const QString& text)
{
    if (m_text == text) {
        return;
    }
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

int SymbolLabel::symbolBox() const
{
    // A size of 13 gives a 17 px box, and 13.5 gives 14 + 4 = 18.
    return int(std::ceil(m_pixels)) + 4;
}

QSize SymbolLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int text = int(std::ceil(metrics.horizontalAdvance(m_text)));
    return {symbolBox() + spacing + text, std::max(symbolBox(), int(std::ceil(metrics.height())))};
}

QSize SymbolLabel::minimumSizeHint() const
{
    // Only the width may shrink; the height stays that of the full hint, so the text line keeps
    // its room.
    return {symbolBox(), sizeHint().height()};
}

void SymbolLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor ink = inkColor(m_ink, appearanceOf(this));
    const int box = symbolBox();
    Symbols::paint(painter, QRectF(0, (height() - box) / 2.0, box, box), m_symbol, m_pixels, ink);
    // At its minimum width the label has no room for the gap: a 17 px box in 17 px leaves 17 - 17
    // - 6 = -6, which is held at zero.
    const QRectF text(box + spacing, 0, std::max(0, width() - box - spacing), height());
    painter.setFont(font());
    painter.setPen(ink);
    const QString shown = QFontMetricsF(font()).elidedText(m_text, Qt::ElideRight, text.width());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
