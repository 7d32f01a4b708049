/*
 * Draws a checkable row by hand, with the checked state alone deciding its fill, border and mark.
 * A click leaves that state as it is, so the code that handles the click has to call setSelected,
 * whose setChecked also brings the repaint. The size hints and paintEvent lay out the same row
 * from the same constants, so a change to the spacing in one has to be made in the other.
 */
#include "ui/dictation/LanguageOption.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/ReturnKeyClick.h"
#include "ui/kit/Symbols.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

LanguageOption::LanguageOption(const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    ReturnKeyClick::install(this);
    setText(title);
    setAccessibleName(title);
    // Without this setChecked is ignored and the option can't become selected.
    setCheckable(true);
    setFont(KitPainting::font(titlePixels, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    KitPainting::followEnvironment(this);
}

// The tallest of the title's line, the symbol's box and the mark. With a 19 px line that is
// max(19, 26, 20) = 26, which makes the hints 26 + 2 * 18 = 62 px high.
int LanguageOption::contentHeight() const
{
    const int line = int(std::ceil(QFontMetricsF(font()).height()));
    return std::max({line, symbolBox, int(std::ceil(markPixels))});
}

QSize LanguageOption::sizeHint() const
{
    // Rounded up, as a width cut to whole pixels would elide the title at the row's own preferred
    // size.
    const int title = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    const int width = padding + symbolBox + spacing + title + spacing + int(std::ceil(markPixels)) + padding;
    return {width, contentHeight() + 2 * padding};
}

QSize LanguageOption::minimumSizeHint() const
{
    // The same sum without the title, which may be elided away: 2 * 18 + 26 + 2 * 12 + 20 = 106
    // px.
    return {2 * padding + symbolBox + 2 * spacing + int(std::ceil(markPixels)), contentHeight() + 2 * padding};
}

QColor LanguageOption::fillColor() const
{
    const Appearance a = appearanceOf(this);
    if (!isSelected()) {
        return Palette::surface(a);
    }
    QColor fill = Palette::accent(a);
    fill.setAlphaF(float(selectedFillOpacity));
    return fill;
}

QColor LanguageOption::borderColor() const
{
    const Appearance a = appearanceOf(this);
    return isSelected() ? Palette::accent(a) : Palette::hairline(a);
}

QRectF LanguageOption::markRect() const
{
    return {width() - padding - markPixels, (height() - markPixels) / 2.0, markPixels, markPixels};
}

void LanguageOption::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Appearance a = appearanceOf(this);
    painter.setOpacity(Palette::controlOpacity(isEnabled(), isDown()));
    const QRectF shape(rect());
    KitPainting::fillRounded(painter, shape, cornerRadius, fillColor());
    KitPainting::strokeInside(painter, shape, cornerRadius, 1.0, borderColor());

    const qreal middle = height() / 2.0;
    const QRectF symbol(padding, middle - symbolBox / 2.0, symbolBox, symbolBox);
    Symbols::paint(painter, symbol, m_symbol, symbolPixels, Palette::primary(a));

    const QRectF mark = markRect();
    const qreal textLeft = symbol.right() + spacing;
    // What lies between the symbol and the mark. At 106 px wide it is 68 - 12 - 56 = 0, and
    // anything narrower would turn negative, so it is held at zero.
    const QRectF title(textLeft, 0, std::max<qreal>(0, mark.left() - spacing - textLeft), height());
    painter.setFont(font());
    painter.setPen(Palette::primary(a));
    const QString shown = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, title.width());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);

    if (isSelected()) {
        Symbols::paint(painter, mark, "checkmark.circle.fill"_symbol, markPixels, Palette::accent(a));
    } else {
        Symbols::paint(painter, mark, "circle"_symbol, markPixels, Palette::secondary(a));
    }
    KitPainting::focusRing(painter, this, cornerRadius);
}
