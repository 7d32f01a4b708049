#include "ui/dictation/BarTextButton.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QPainter>

#include <cmath>

BarTextButton::BarTextButton(Look look, QWidget* parent) : QAbstractButton(parent), m_look(look)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(textFont());
    if (m_look == Look::title) {
        // The title takes whatever width the row leaves.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    KitPainting::followEnvironment(this);
}

QFont BarTextButton::textFont() const
{
    return KitPainting::font(textPixels, m_look == Look::capsule ? QFont::DemiBold : QFont::Medium);
}

QSize BarTextButton::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(text())));
    const int textHeight = int(std::ceil(metrics.height()));
    if (m_look == Look::capsule) {
        return {textWidth + 2 * capsulePadding, std::max(capsuleHeight, textHeight)};
    }
    return {textWidth, textHeight};
}

QSize BarTextButton::minimumSizeHint() const
{
    return m_look == Look::capsule ? sizeHint() : QSize(0, sizeHint().height());
}

QString BarTextButton::shownText() const
{
    const QFontMetrics metrics(textFont());
    const int room = m_look == Look::capsule ? width() - 2 * capsulePadding : width();
    return metrics.elidedText(text(), Qt::ElideRight, std::max(0, room));
}

void BarTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? Palette::pressedOpacity : 1.0);
    QRectF box(rect());
    if (m_look == Look::capsule) {
        KitPainting::fillRounded(painter, box, box.height() / 2, Palette::accent(appearanceOf(this)));
        box.adjust(capsulePadding, 0, -capsulePadding, 0);
    }
    painter.setFont(textFont());
    painter.setPen(QColor(255, 255, 255, qRound(0.94 * 255)));
    const Qt::Alignment alignment = m_look == Look::capsule ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
    painter.drawText(box, alignment | Qt::TextSingleLine, shownText());
}
