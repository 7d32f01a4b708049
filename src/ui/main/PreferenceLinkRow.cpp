/*
 * Builds a clickable settings row on QAbstractButton, which supplies the click, the pressed state
 * and the text. The constructor stores the title as the button's text, and the size hint and the
 * painting both read it from there and measure it with the same title font. Enter and leave events
 * keep a hover flag, which painting combines with the pressed state to tint the row.
 */
#include "ui/main/PreferenceLinkRow.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"
#include "ui/kit/ReturnKeyClick.h"
#include "ui/kit/Symbols.h"

#include <QPainter>

namespace {

// The tertiary style of the chevron.
constexpr qreal tertiaryOpacity = 0.3;
constexpr qreal hoverOpacity = 0.04;

} // namespace

PreferenceLinkRow::PreferenceLinkRow(const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    ReturnKeyClick::install(this);
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    KitPainting::followEnvironment(this);
}

QFont PreferenceLinkRow::titleFont() const
{
    // The local variable hides the inherited font() from its own declaration on, so the call needs
    // this->.
    QFont font = this->font();
    font.setPixelSize(int(titlePixels));
    return font;
}

QSize PreferenceLinkRow::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    // Everything but the title adds up to 36 + 24 + 14 + 14 + 12 = 100, so a title 120 wide asks
    // for 220. The 12 is chevronWidth in paintEvent; change both together.
    const int width = 2 * sidePadding + symbolFrame + spacing + metrics.horizontalAdvance(text()) + spacing + 12;
    return {width, std::max(minimumHeight, metrics.height())};
}

QSize PreferenceLinkRow::minimumSizeHint() const
{
    return {2 * sidePadding + symbolFrame, minimumHeight};
}

void PreferenceLinkRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Palette::controlOpacity(isEnabled(), false));
    const Appearance appearance = appearanceOf(this);
    if ((m_hovered || isDown()) && isEnabled()) {
        painter.fillRect(rect(), Palette::primary(appearance, hoverOpacity));
    }
    const QColor ink = Palette::primary(appearance);
    int x = sidePadding;
    Symbols::paint(painter, QRectF(x, 0, symbolFrame, height()), m_symbol, symbolPixels, ink);
    x += symbolFrame + spacing;
    const int chevronWidth = 12;
    const int chevronX = width() - sidePadding - chevronWidth;
    painter.setFont(titleFont());
    painter.setPen(ink);
    // In a row 300 wide the chevron starts at 270 and the title runs from 56 to 256. The clamp
    // keeps a very narrow row from producing a negative width.
    const QRect title(x, 0, std::max(0, chevronX - spacing - x), height());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, title.width()));
    Symbols::paint(painter, QRectF(chevronX, 0, chevronWidth, height()), "chevron.right"_symbol, chevronPixels,
                   Palette::primary(appearance, tertiaryOpacity));
    KitPainting::focusRing(painter, this, 8);
}

void PreferenceLinkRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PreferenceLinkRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
