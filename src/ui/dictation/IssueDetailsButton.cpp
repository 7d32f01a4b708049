/*
 * Paints a wrapped title above a one-line detail and reports a height that depends on the width.
 * titleBox measures the title for both heightForWidth and paintEvent, so the room asked for and
 * the place of the second line agree. The fonts come from shared helpers for the same reason.
 */
#include "ui/dictation/IssueDetailsButton.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QPainter>

#include <cmath>

namespace {

QFont titleFont()
{
    return KitPainting::font(IssueDetailsButton::titlePixels, QFont::DemiBold);
}

QFont detailFont()
{
    return KitPainting::font(IssueDetailsButton::detailPixels);
}

QString detailText()
{
    return IssueDetailsButton::tr("See details");
}

} // namespace

IssueDetailsButton::IssueDetailsButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("inputIssueDetailsButton"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    KitPainting::followEnvironment(this);
}

QRectF IssueDetailsButton::titleBox(int width) const
{
    const QFontMetricsF metrics(titleFont());
    // The width is kept at 1 or more for a widget not yet laid out, and the large height leaves
    // the title free to wrap onto further lines.
    return metrics.boundingRect(QRectF(0, 0, std::max(1, width), 10000), Qt::TextWordWrap, text());
}

int IssueDetailsButton::heightForWidth(int width) const
{
    const QFontMetricsF detail(detailFont());
    // Rounded up so that the last line is not clipped: 33.4 + 5 + 14.2 = 52.6 gives 53.
    return int(std::ceil(titleBox(width).height() + lineSpacing + detail.height()));
}

QSize IssueDetailsButton::sizeHint() const
{
    const QFontMetricsF title(titleFont());
    const QFontMetricsF detail(detailFont());
    // The preferred width is that of the longer text on a single line.
    const int width = int(std::ceil(std::max(title.horizontalAdvance(text()), detail.horizontalAdvance(detailText()))));
    return {width, heightForWidth(width)};
}

QSize IssueDetailsButton::minimumSizeHint() const
{
    return {80, heightForWidth(80)};
}

void IssueDetailsButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(isDown() ? Palette::pressedOpacity : 1.0);
    const Appearance appearance = appearanceOf(this);
    const QRectF title = titleBox(width());
    painter.setFont(titleFont());
    painter.setPen(Palette::primary(appearance));
    painter.drawText(QRectF(0, 0, width(), title.height()), Qt::AlignLeft | Qt::TextWordWrap, text());
    painter.setFont(detailFont());
    painter.setPen(Palette::secondary(appearance));
    // Only the top of this rectangle matters, since the text is aligned there; its lower end runs
    // past the widget.
    painter.drawText(QRectF(0, title.height() + lineSpacing, width(), height()), Qt::AlignLeft | Qt::AlignTop,
                     detailText());
    KitPainting::focusRing(painter, this, 6);
}
