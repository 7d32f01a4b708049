/*
 * Paints a ring of fading spokes and keeps it turning only while that can be seen. No rotation is
 * stored: each paint asks leadingSpoke for the brightest spoke at the environment's current time,
 * so repaints that come late or get dropped skip spokes without slowing the turn. keepTurning
 * starts or stops the ticker, and it runs again on show, on hide and on each environment change.
 * The static functions take everything they need as arguments and work without a widget.
 */
#include "ui/kit/ActivitySpinner.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QPainter>

#include <cmath>
#include <numbers>

ActivitySpinner::ActivitySpinner(Size size, QWidget* parent) : QWidget(parent), m_size(size)
{
    // sizeHint reads m_size, which the initialiser list has already set by now.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(tr("In progress"));
    KitPainting::followEnvironment(this);
    // Reduce motion switched off again while shown: the spokes turn again.
    connect(&KitEnvironment::current(), &KitEnvironment::changed, this, &ActivitySpinner::keepTurning);
}

QSize ActivitySpinner::sizeHint() const
{
    const int side = m_size == Size::small ? smallSide : regularSide;
    return {side, side};
}

int ActivitySpinner::leadingSpoke(Clock::Duration now, bool still)
{
    if (still) {
        return 0;
    }
    // Multiplying before dividing keeps the integer arithmetic exact enough: 0.25 s into a turn
    // gives spoke 3, and 0.95 s gives 11.4, cut to 11. Since the remainder stays below one period,
    // the result stays below spokeCount.
    const auto within = now.count() % period.count();
    return int(within * spokeCount / period.count());
}

void ActivitySpinner::paint(QPainter& painter, const QRectF& box, int leading, const QColor& ink)
{
    const qreal side = std::min(box.width(), box.height());
    const qreal outer = side / 2;
    const qreal inner = outer * 0.45;
    // The width is a tenth of the side but at least 1.5, which takes effect for boxes under 15 px:
    // a side of 32 gives 3.2.
    const qreal width = std::max(1.5, side / 10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center());
    for (int i = 0; i < spokeCount; ++i) {
        // The spokes behind the leading one (in turning order) fade out over a full turn.
        const int behind = (leading - i + spokeCount) % spokeCount;
        // The leading spoke keeps the full alpha of the ink and the last one, 11 behind, keeps a
        // quarter of it. With spoke 2 leading, spoke 5 is (2 - 5 + 12) % 12 = 9 behind; adding
        // spokeCount keeps the remainder from going negative.
        QColor color = ink;
        color.setAlphaF(float(ink.alphaF() * (1.0 - 0.75 * behind / (spokeCount - 1))));
        QPen pen(color, width, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // Spoke 0 points straight up and the numbers run clockwise, because y grows downwards:
        // spoke 3 has the direction (1, 0), to the right.
        const qreal angle = 2 * std::numbers::pi * i / spokeCount;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        // Round caps reach half the pen width past both ends, so the line is shortened by that
        // much to stay between inner and outer.
        painter.drawLine(direction * (inner + width / 2), direction * (outer - width / 2));
    }
    painter.restore();
}

void ActivitySpinner::paintEvent(QPaintEvent*)
{
    KitEnvironment& environment = KitEnvironment::current();
    QPainter painter(this);
    paint(painter, QRectF(rect()), leadingSpoke(environment.now(), environment.reduceMotion()),
          Palette::primary(appearanceOf(this), 0.85));
}

void ActivitySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    keepTurning();
}

void ActivitySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    keepTurning();
}

// Derives the ticker's state afresh from visibility and reduce motion, so callers need not say
// what changed. When a widget is shown or hidden, isVisible() already has its new value as the
// event arrives.
void ActivitySpinner::keepTurning()
{
    KitEnvironment& environment = KitEnvironment::current();
    if (isVisible() && !environment.reduceMotion()) {
        // A repaint for every spoke the turn moves on, not one every frame.
        environment.ticker().run(this, period / spokeCount);
    } else {
        environment.ticker().stop(this);
    }
}
