/*
 * Draws a checkable button as a switch. QAbstractButton keeps the checked state and toggles it on
 * a click, including the clicks ReturnKeyClick makes from Return, and painting derives everything
 * from that state.
 */
#include "ui/kit/SwitchToggle.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/ReturnKeyClick.h"

#include <QPainter>

SwitchToggle::SwitchToggle(const QString& label, QWidget* parent) : QAbstractButton(parent)
{
    ReturnKeyClick::install(this);
    setCheckable(true);
    setAccessibleName(label);
    setFixedSize(size);
    // Tab reaches the switch, but clicking it leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    KitPainting::followEnvironment(this);
}

void SwitchToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance a = appearanceOf(this);
    painter.setOpacity(Palette::controlOpacity(isEnabled(), false));
    const QRectF track(QPointF(0, 0), QSizeF(size));
    KitPainting::fillRounded(painter, track, track.height() / 2,
                             isChecked() ? Palette::accent(a) : Palette::primary(a, 0.15));
    const qreal inset = 2;
    const qreal knob = track.height() - 2 * inset;
    // With a 38 by 22 track the knob is 22 - 4 = 18 wide. Its left edge is at 2 when off and at 38
    // - 2 - 18 = 18 when on.
    const QRectF knobRect(isChecked() ? track.right() - inset - knob : inset, inset, knob, knob);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
    KitPainting::focusRing(painter, this, height() / 2.0);
}
