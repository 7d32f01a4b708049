/*
 * Paints one line of text and sizes itself from the whole text, so the cut is worked out afresh
 * from the current width at each paint.
 */
#include "ui/dictation/ElidedLabel.h"

#include "ui/kit/KitPainting.h"

#include <QPainter>

#include <cmath>

ElidedLabel::ElidedLabel(qreal pixels, QFont::Weight weight, int maximumWidth, QWidget* parent) : QWidget(parent)
{
    setFont(KitPainting::font(pixels, weight));
    setMaximumWidth(maximumWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(m_text, Qt::ElideRight, width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up, as an advance of 40.2 in 40 pixels would not fit: it asks for 41.
    return {std::min(maximumWidth(), int(std::ceil(metrics.horizontalAdvance(m_text)))),
            int(std::ceil(metrics.height()))};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // No minimum width: in a tight row the label shrinks and its text elides.
    return {0, sizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(255, 255, 255, qRound(0.94 * 255)));
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}
