/*
 * Draws a clickable card whose height follows from its width, because the title and detail wrap.
 * Sizing and painting both go through textWidth and textHeight, so the text is drawn in the same
 * column it was measured for. Colours are looked up afresh at each paint from the current
 * appearance, and the row of symbol, text and chevron is mirrored for right-to-left layouts.
 */
#include "ui/onboarding/TourInterestCard.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/ReturnKeyClick.h"
#include "ui/kit/Symbols.h"
#include "ui/onboarding/OnboardingPalette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int chevronBox = 16;

} // namespace

TourInterestCard::TourInterestCard(const QString& symbol, const QString& title, const QString& detail, Tint tint,
                                   QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_detail(detail), m_tint(std::move(tint)),
      m_titleFont(KitPainting::font(18, QFont::DemiBold)), m_detailFont(KitPainting::font(14))
{
    ReturnKeyClick::install(this);
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(detail);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    KitPainting::followEnvironment(this);
}

QColor TourInterestCard::tint() const
{
    // An empty std::function would throw when called, so a card made without a tint falls back to
    // the accent colour.
    return m_tint ? m_tint(appearanceOf(this)) : Palette::accent(appearanceOf(this));
}

int TourInterestCard::textWidth(int width) const
{
    // Takes 130 off the width: 40 padding, 38 symbol box, 36 for two gaps and 16 chevron, so a
    // card 400 wide sets its text in 270. The floor of 1 keeps the wrapping rectangle from having
    // no width or a negative one.
    return std::max(1, width - 2 * padding - symbolBox - 2 * rowSpacing - chevronBox);
}

int TourInterestCard::textHeight(int width) const
{
    const int available = textWidth(width);
    const QRect title =
        QFontMetrics(m_titleFont).boundingRect(QRect(0, 0, available, QWIDGETSIZE_MAX), Qt::TextWordWrap, text());
    const QRect detail =
        QFontMetrics(m_detailFont).boundingRect(QRect(0, 0, available, QWIDGETSIZE_MAX), Qt::TextWordWrap, m_detail);
    return title.height() + textSpacing + detail.height();
}

QSize TourInterestCard::sizeHint() const
{
    const int words = std::max(QFontMetrics(m_titleFont).horizontalAdvance(text()),
                               QFontMetrics(m_detailFont).horizontalAdvance(m_detail));
    // The inverse of textWidth: the longer of the two texts, measured on one line, plus the same
    // 130 of fixed parts. A part added to one sum must be added to the other.
    const int width = 2 * padding + symbolBox + 2 * rowSpacing + chevronBox + words;
    return {width, heightForWidth(width)};
}

QSize TourInterestCard::minimumSizeHint() const
{
    const int width = 2 * padding + symbolBox + 2 * rowSpacing + chevronBox + 120;
    return {width, heightForWidth(width)};
}

int TourInterestCard::heightForWidth(int width) const
{
    // The symbol sets a floor of 26 + 6 = 32 for the content, so a card with little text is still
    // 72 high.
    return 2 * padding + std::max(int(symbolPixels) + 6, textHeight(width));
}

bool TourInterestCard::hitButton(const QPoint& pos) const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    return shape.contains(QPointF(pos));
}

void TourInterestCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance a = appearanceOf(this);
    const QColor color = tint();
    KitPainting::fillRounded(painter, QRectF(rect()), cornerRadius, Palette::faded(color, fillOpacity));
    // Set after the card is filled, so a press dims the content and leaves the background as it
    // was.
    painter.setOpacity(isDown() ? Palette::pressedOpacity : 1.0);

    const QRect content = rect().adjusted(padding, padding, -padding, -padding);
    const bool leftToRight = layoutDirection() == Qt::LeftToRight;
    // Places a box `x` in from the leading edge. QRect::right() is one less than the true edge,
    // hence the + 1: in a card 400 wide the symbol box starts at 20, or at 380 - 38 = 342 when
    // mirrored.
    const auto along = [&](int x, int width) {
        return leftToRight ? content.left() + x : content.right() + 1 - x - width;
    };
    const int centre = content.center().y();

    Symbols::paint(painter, QRectF(along(0, symbolBox), content.top(), symbolBox, content.height()), m_symbol,
                   symbolPixels, color);

    const int width = textWidth(this->width());
    const int height = textHeight(this->width());
    const int left = along(symbolBox + rowSpacing, width);
    int top = centre - height / 2;
    const QRect title =
        QFontMetrics(m_titleFont).boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), Qt::TextWordWrap, text());
    const Qt::Alignment leading = leftToRight ? Qt::AlignLeft : Qt::AlignRight;
    painter.setFont(m_titleFont);
    painter.setPen(color);
    painter.drawText(QRect(left, top, width, title.height()), int(leading | Qt::AlignTop) | Qt::TextWordWrap, text());
    top += title.height() + textSpacing;
    painter.setFont(m_detailFont);
    painter.setPen(Palette::faded(OnboardingPalette::ink(a), detailOpacity));
    // The rectangle has the height of both texts, more than the detail needs; top alignment keeps
    // the detail directly under the title.
    painter.drawText(QRect(left, top, width, height), int(leading | Qt::AlignTop) | Qt::TextWordWrap, m_detail);

    const int chevronLeft = along(symbolBox + 2 * rowSpacing + width, chevronBox);
    Symbols::paint(painter, QRectF(chevronLeft, content.top(), chevronBox, content.height()),
                   leftToRight ? "chevron.right"_symbol : "chevron.left"_symbol, chevronPixels, color);
    KitPainting::focusRing(painter, this, cornerRadius);
}
