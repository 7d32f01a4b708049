/*
 * Filters the events of the whole application, because a child widget that accepts a press or
 * wheel would keep it from the area around it, and runs the action when the pointer is over the
 * area.
 */
#include "ui/translation/TranscriptScrollIntent.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

TranscriptScrollIntent::TranscriptScrollIntent(QWidget* area, std::function<void()> action)
    : QObject(area), m_area(area), m_action(std::move(action))
{
    qApp->installEventFilter(this);
}

TranscriptScrollIntent::~TranscriptScrollIntent()
{
    qApp->removeEventFilter(this);
}

bool TranscriptScrollIntent::eventFilter(QObject* watched, QEvent* event)
{
    QPointF global;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton) {
            return false;
        }
        global = press->globalPosition();
    } else if (event->type() == QEvent::Wheel) {
        global = static_cast<QWheelEvent*>(event)->globalPosition();
    } else {
        return false;
    }
    auto* target = qobject_cast<QWidget*>(watched);
    // An event a child ignores is offered to its parents in turn, so one wheel turn can reach this
    // point, and run the action, more than once.
    if (!target || !m_area || !m_area->isVisible() || target->window() != m_area->window()) {
        return false;
    }
    if (m_area->rect().contains(m_area->mapFromGlobal(global).toPoint()) && m_action) {
        m_action();
    }
    return false;
}
