/*
 * Draws its text as a link whose underline follows the pointer: entering and leaving set a flag
 * and ask for a repaint. The ink is resolved to a colour at each paint, so a change of appearance
 * needs no stored colour to be renewed.
 */
#include "ui/dictation/LinkButton.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/ReturnKeyClick.h"
#include "ui/kit/SymbolView.h"

#include <QPainter>

#include <cmath>

LinkButton::LinkButton(const QString& text, qreal pixels, QWidget* parent) : QAbstractButton(parent)
{
    ReturnKeyClick::install(this);
    setText(text);
    setFont(KitPainting::font(pixels));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    KitPainting::followEnvironment(this);
}

void LinkButton::setInk(KitLabel::Ink ink)
{
    m_ink = ink;
    update();
}

QSize LinkButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Leaves 2 px of width and 4 px of height to spare. The text is drawn from the left edge, so
    // the spare width falls at its end.
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2, int(std::ceil(metrics.height())) + 4};
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(Palette::controlOpacity(isEnabled(), isDown()));
    // The underline goes on a copy: changing the widget's own font here would ask for another
    // repaint from within painting.
    QFont shown = font();
    shown.setUnderline(m_hovered);
    painter.setFont(shown);
    painter.setPen(inkColor(m_ink, appearanceOf(this)));
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    KitPainting::focusRing(painter, this, 4);
}

void LinkButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void LinkButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
