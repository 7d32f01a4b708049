/*
 * Draws a checkable button whose checked state stands for being selected and picks its colours. A
 * click does not change that state, since nextCheckState is empty; it changes through setSelected,
 * so the owner reacts to the click and decides. The compact flag feeds both sizeHint and
 * paintEvent, which must add up the same symbol, gap and text heights.
 */
#include "ui/onboarding/TourInterestChip.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/ReturnKeyClick.h"
#include "ui/kit/Symbols.h"
#include "ui/onboarding/OnboardingPalette.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int sidePadding = 6;

} // namespace

TourInterestChip::TourInterestChip(const QString& symbol, const QString& title, Tint tint, bool compact,
                                   QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_tint(std::move(tint)), m_compact(compact)
{
    ReturnKeyClick::install(this);
    setText(title);
    setAccessibleName(title);
    // QAbstractButton ignores setChecked on a button that is not checkable, so setSelected depends
    // on this.
    setCheckable(true);
    setFont(KitPainting::font(14, QFont::DemiBold));
    // The bar shares its width out evenly, whatever the titles' lengths.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    KitPainting::followEnvironment(this);
}

void TourInterestChip::setCompact(bool compact)
{
    m_compact = compact;
    // The vertical policy is Fixed, so the layout has to ask for the new height: apart from the
    // text line it is 56 normally and 39 compact.
    updateGeometry();
    update();
}

QColor TourInterestChip::tint() const
{
    // Falls back to the accent colour when no tint function was given, as calling an empty one
    // would throw.
    return m_tint ? m_tint(appearanceOf(this)) : Palette::accent(appearanceOf(this));
}

QColor TourInterestChip::foreground() const
{
    return isSelected() ? tint() : Palette::faded(OnboardingPalette::ink(appearanceOf(this)), idleOpacity);
}

QSize TourInterestChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = std::max(int(symbolPixels(m_compact)), metrics.horizontalAdvance(text())) + 2 * sidePadding;
    const int height =
        2 * verticalPadding(m_compact) + int(symbolPixels(m_compact)) + spacing(m_compact) + metrics.height();
    return {width, height};
}

void TourInterestChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isSelected()) {
        KitPainting::fillRounded(painter, QRectF(rect()), cornerRadius, Palette::faded(tint(), fillOpacity));
    }
    painter.setOpacity(isDown() ? Palette::pressedOpacity : 1.0);
    const QColor color = foreground();
    const QFontMetrics metrics(font());
    const qreal symbol = symbolPixels(m_compact);
    const int contentHeight = int(symbol) + spacing(m_compact) + metrics.height();
    // Centres symbol and title as one block, so a chip taller than its hint gets equal space above
    // and below.
    const int top = (height() - contentHeight) / 2;
    Symbols::paint(painter, QRectF(0, top, width(), symbol), m_symbol, symbol, color);
    painter.setPen(color);
    painter.setFont(font());
    const QRect title(sidePadding, top + int(symbol) + spacing(m_compact), width() - 2 * sidePadding, metrics.height());
    // The width hint is ignored by the layout, so a title can be wider than its chip; it is then
    // cut with an ellipsis.
    painter.drawText(title, Qt::AlignCenter | Qt::TextSingleLine,
                     metrics.elidedText(text(), Qt::ElideRight, title.width()));
    KitPainting::focusRing(painter, this, cornerRadius);
}
