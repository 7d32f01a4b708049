/*
 * Lays out and paints a selectable list row by hand: a numbered badge, a title and, when current,
 * a check mark. The button's checked state doubles as the current state, and clicks leave it alone
 * because nextCheckState does nothing; the owner sets it through setCurrent. The size hints and
 * paintEvent use the same padding, badge and spacing values, so they must be changed together.
 * Colours are worked out at each paint for the appearance in force.
 */
#include "ui/onboarding/TourDemoRow.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/ReturnKeyClick.h"
#include "ui/kit/Symbols.h"
#include "ui/onboarding/OnboardingPalette.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>

TourDemoRow::TourDemoRow(int number, const QString& title, Tint tint, bool compact, QWidget* parent)
    : QAbstractButton(parent), m_number(number), m_tint(std::move(tint)), m_compact(compact),
      m_badgeFont(KitPainting::font(12, QFont::Bold))
{
    ReturnKeyClick::install(this);
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setFont(KitPainting::font(15, QFont::DemiBold));
    // The layout may widen the row but keeps its height at the size hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    KitPainting::followEnvironment(this);
}

void TourDemoRow::setCompact(bool compact)
{
    m_compact = compact;
    // The padding is part of the size hint: going from regular to compact takes 12 off the height,
    // so the layout has to ask again.
    updateGeometry();
    update();
}

QColor TourDemoRow::tint() const
{
    return m_tint ? m_tint(appearanceOf(this)) : Palette::accent(appearanceOf(this));
}

QColor TourDemoRow::foreground() const
{
    return isCurrent() ? tint() : Palette::secondary(appearanceOf(this));
}

QSize TourDemoRow::sizeHint() const
{
    // Room for the check mark is counted even when the row is not current, so selecting it does
    // not change its size. A regular row asks for 88 plus the title's width.
    const QFontMetrics metrics(font());
    const int width =
        2 * padding(m_compact) + badgeEdge + spacing + metrics.horizontalAdvance(text()) + spacing + int(checkPixels);
    const int height = 2 * padding(m_compact) + std::max(badgeEdge, metrics.height());
    return {width, height};
}

QSize TourDemoRow::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    // Leaves 60 for the title and the check mark together, which makes 123 in a regular row and
    // 111 in a compact one; a longer title is elided when painted.
    return {2 * padding(m_compact) + badgeEdge + spacing + 60, hint.height()};
}

void TourDemoRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance a = appearanceOf(this);
    KitPainting::fillRounded(painter, QRectF(rect()), cornerRadius,
                             isCurrent() ? Palette::faded(tint(), currentFill) : OnboardingPalette::surface(a));
    // Set after the background is filled, so pressing dims the content but not the panel.
    painter.setOpacity(isDown() ? Palette::pressedOpacity : 1.0);
    const QColor color = foreground();
    const QRect content =
        rect().adjusted(padding(m_compact), padding(m_compact), -padding(m_compact), -padding(m_compact));
    const bool leftToRight = layoutDirection() == Qt::LeftToRight;
    // Turns a distance from the leading edge into an x coordinate, mirrored for right-to-left
    // layouts. With the content starting at 14 and 300 wide, the 25 wide badge at 0 lands at 14,
    // or at 289 when mirrored. The + 1 is needed because QRect::right() is one less than the true
    // edge.
    const auto along = [&](int x, int width) {
        return leftToRight ? content.left() + x : content.right() + 1 - x - width;
    };

    const QRectF badge(along(0, badgeEdge), content.top() + (content.height() - badgeEdge) / 2.0, badgeEdge, badgeEdge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::faded(OnboardingPalette::blue(), badgeFill));
    painter.drawEllipse(badge);
    painter.setPen(color);
    painter.setFont(m_badgeFont);
    painter.drawText(badge, Qt::AlignCenter, QLocale().toString(m_number));

    // Only the current row gives up title width to the check mark: of 300, the title gets 240
    // there and 265 in other rows.
    const int check = isCurrent() ? int(checkPixels) + spacing : 0;
    // A very narrow row could make this negative, hence the floor of 0.
    const int titleWidth = std::max(0, content.width() - badgeEdge - spacing - check);
    const QRect title(along(badgeEdge + spacing, titleWidth), content.top(), titleWidth, content.height());
    painter.setFont(font());
    painter.drawText(title, Qt::AlignVCenter | (leftToRight ? Qt::AlignLeft : Qt::AlignRight) | Qt::TextSingleLine,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, titleWidth));
    if (isCurrent()) {
        Symbols::paint(painter,
                       QRectF(along(content.width() - int(checkPixels), int(checkPixels)), content.top(), checkPixels,
                              content.height()),
                       "checkmark.circle.fill"_symbol, checkPixels, color);
    }
    KitPainting::focusRing(painter, this, cornerRadius);
}
