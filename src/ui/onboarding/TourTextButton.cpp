/*
 * Draws a button as bare text whose size hint depends on the title and font but not on
 * concealment, so the layout around it stays still when it is concealed.
 */
#include "ui/onboarding/TourTextButton.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QPainter>

#include <algorithm>

TourTextButton::TourTextButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setFont(KitPainting::font(13));
    setTitle(text);
    KitPainting::followEnvironment(this);
}

void TourTextButton::setTitle(const QString& title)
{
    setText(title);
    setAccessibleName(title);
    updateGeometry();
}

void TourTextButton::setConcealed(bool concealed)
{
    m_concealed = concealed;
    // Disabling stops clicks and keyboard focus, while the widget stays shown to the layout;
    // hiding it would give up its place.
    setEnabled(!concealed);
    update();
}

QSize TourTextButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {std::max(minimumEdge, metrics.horizontalAdvance(text())), std::max(minimumEdge, metrics.height())};
}

void TourTextButton::paintEvent(QPaintEvent*)
{
    if (m_concealed) {
        return;
    }
    QPainter painter(this);
    painter.setOpacity(isDown() ? Palette::pressedOpacity : 1.0);
    painter.setPen(Palette::secondary(appearanceOf(this)));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    // Half the height as radius gives the ring round ends, 19 at the minimum height.
    KitPainting::focusRing(painter, this, height() / 2.0);
}
