/*
 * Paints a tool button entirely by itself, from fill and focus ring to symbol and text. The
 * setters store a value and ask for a repaint, and colours are looked up during painting, so an
 * appearance change needs no stored colour renewed. showsText() decides for both sizeHint() and
 * paintEvent() whether there is a label, which keeps the measured and the drawn content alike.
 */
#include "ui/kit/PlainToolButton.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"

#include <QPainter>

#include <cmath>

PlainToolButton::PlainToolButton(const QString& symbol, qreal symbolSize, KitLabel::Ink ink, QWidget* parent)
    : QToolButton(parent), m_symbol(symbol), m_symbolSize(symbolSize), m_ink(ink)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    KitPainting::followEnvironment(this);
}

void PlainToolButton::setSymbol(const QString& symbol)
{
    // A repaint is enough: the size hint depends on the symbol's size, not on which symbol it is.
    if (symbol != m_symbol) {
        m_symbol = symbol;
        update();
    }
}

void PlainToolButton::setInk(KitLabel::Ink ink)
{
    if (ink != m_ink) {
        m_ink = ink;
        update();
    }
}

QColor PlainToolButton::inkColor() const
{
    // The leading :: is needed, as this member hides the free function of the same name.
    return ::inkColor(m_ink, appearanceOf(this));
}

void PlainToolButton::setFill(Fill fill, qreal radius)
{
    m_fill = std::move(fill);
    m_radius = radius;
    update();
}

QColor PlainToolButton::fillColor() const
{
    return m_fill ? m_fill(appearanceOf(this)) : QColor(Qt::transparent);
}

void PlainToolButton::setPadding(int padding)
{
    m_padding = padding;
    // The padding is part of the size hint, so the layout has to ask for it again.
    updateGeometry();
    update();
}

bool PlainToolButton::showsText() const
{
    return toolButtonStyle() != Qt::ToolButtonIconOnly && !text().isEmpty();
}

QSize PlainToolButton::sizeHint() const
{
    const int symbol = int(std::ceil(m_symbolSize));
    int width = symbol;
    int height = symbol;
    if (showsText()) {
        // Measured as painted, in fractions of a pixel, so that the hint never cuts the text short.
        const QFontMetricsF metrics(font());
        width += gap + int(std::ceil(metrics.horizontalAdvance(text())));
        height = std::max(height, int(std::ceil(metrics.height())));
    }
    // A 16 pixel symbol, a text 40.2 wide and padding 8 give 16 + 4 + 41 + 16 = 77. A larger
    // minimum size wins over the content.
    return QSize(width + 2 * m_padding, height).expandedTo(minimumSize());
}

void PlainToolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Palette::controlOpacity(isEnabled(), isDown()));
    const QRectF box(rect());
    const QColor fill = fillColor();
    if (fill.alpha() > 0) {
        // The radius stops at half the height, so 20 on a button 28 high becomes 14 and the ends
        // are half circles. The focus ring uses the same limit to follow the fill.
        KitPainting::fillRounded(painter, box, std::min(m_radius, box.height() / 2), fill);
    }
    KitPainting::focusRing(painter, this, fill.alpha() > 0 ? std::min(m_radius, box.height() / 2) : 6.0);

    const QColor ink = inkColor();
    const QRectF inner = box.adjusted(m_padding, 0, -m_padding, 0);
    if (!showsText()) {
        Symbols::paint(painter, inner, m_symbol, m_symbolSize, ink);
        return;
    }
    const QFontMetricsF metrics(font());
    const qreal available = std::max<qreal>(0, inner.width() - m_symbolSize - gap);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, available);
    // Centred as one block: with 100 inside, a symbol of 16 and a text of 40, content is 60 and
    // left is 20 from the inner edge. Mirrored, the text starts at 20 and the symbol at 64, so the
    // block still spans 20 to 80.
    const qreal content = m_symbolSize + gap + metrics.horizontalAdvance(shown);
    const qreal left = inner.left() + std::max<qreal>(0, (inner.width() - content) / 2);
    QRectF symbol(left, box.top(), m_symbolSize, box.height());
    QRectF label(left + m_symbolSize + gap, box.top(), content - m_symbolSize - gap, box.height());
    if (layoutDirection() == Qt::RightToLeft) {
        // Mirrored: the symbol on the right of the text.
        label.moveLeft(left);
        symbol.moveLeft(left + label.width() + gap);
    }
    Symbols::paint(painter, symbol, m_symbol, m_symbolSize, ink);
    painter.setFont(font());
    painter.setPen(ink);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}
