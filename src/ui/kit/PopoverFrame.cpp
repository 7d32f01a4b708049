/*
 * Places a popup panel next to an anchor widget, paints its rounded surface, and disposes of it
 * when it is hidden. The constructor takes the content as a child, so it is destroyed together
 * with the panel. showAt() then settles size, side and position before the panel becomes visible.
 * Whatever hides it later ends in hideEvent(), which signals first and closes second.
 */
#include "ui/kit/PopoverFrame.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

PopoverFrame::PopoverFrame(QWidget* content, QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    content->setParent(this);
    column->addWidget(content);
    KitPainting::followEnvironment(this);
}

void PopoverFrame::showAt(QWidget* anchor, Edge edge)
{
    // The arithmetic below uses width() and height(), so the panel has to take its content's size
    // first.
    adjustSize();
    const QPoint topLeft = anchor->mapToGlobal(QPoint(0, 0));
    const int above = topLeft.y() - gap - height();
    const int below = topLeft.y() + anchor->height() + gap;
    QPoint at(topLeft.x() + anchor->width() / 2 - width() / 2, edge == Edge::top ? above : below);
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        const bool roomAbove = above >= area.top();
        // QRect::bottom() is top + height - 1, hence the + 1. With an area of 0 to 799, an anchor
        // at y 740 that is 40 tall and a panel 200 tall, below is 786 and would end at 986, so the
        // panel moves to above, 534.
        const bool roomBelow = below + height() <= area.bottom() + 1;
        // Clamping alone would lay the panel over its anchor: a tile near the screen's bottom opens
        // its panel above itself instead.
        if (edge == Edge::bottom && !roomBelow && roomAbove) {
            at.setY(above);
        } else if (edge == Edge::top && !roomAbove && roomBelow) {
            at.setY(below);
        }
        // std::max keeps the clamp's upper bound from falling under its lower one: a panel wider
        // than the area is pinned to its left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    }
    move(at);
    show();
}

void PopoverFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance a = appearanceOf(this);
    KitPainting::fillRounded(painter, QRectF(rect()), cornerRadius, Palette::surface(a));
    KitPainting::strokeInside(painter, QRectF(rect()), cornerRadius, 1.0, Palette::hairline(a));
}

void PopoverFrame::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit dismissed();
    // WA_DeleteOnClose acts on a close, not on a plain hide, so a hidden panel is closed here too.
    close();
}
