#include "shell/SubtitlePanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSizeGrip>
#include <QWindow>

SubtitlePanel::SubtitlePanel(QWidget* parent) : FloatingPanel(QStringLiteral("subtitlePanel"), parent)
{
    // Clicking the background moves the panel and gives nothing the focus; a control inside takes it
    // when clicked, and only then does the panel accept the keyboard.
    qApp->installEventFilter(this);
    m_grip = new QSizeGrip(this);
    m_grip->setObjectName(QStringLiteral("subtitlePanelGrip"));
    m_grip->resize(m_grip->sizeHint());
}

void SubtitlePanel::contentChanged()
{
    m_grip->raise();
}

bool SubtitlePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched != this && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == this && (widget->focusPolicy() & Qt::ClickFocus) != 0) {
            setAcceptsKeyboard(true);
            activateWindow();
            widget->setFocus(Qt::MouseFocusReason);
        }
    }
    return FloatingPanel::eventFilter(watched, event);
}

bool SubtitlePanel::event(QEvent* event)
{
    // Once the user has gone elsewhere, the panel stops taking the keyboard again.
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide) {
        setAcceptsKeyboard(false);
    }
    return FloatingPanel::event(event);
}

void SubtitlePanel::moveEvent(QMoveEvent* event)
{
    FloatingPanel::moveEvent(event);
    emit moved(QApplication::mouseButtons().testFlag(Qt::LeftButton));
}

void SubtitlePanel::resizeEvent(QResizeEvent* event)
{
    FloatingPanel::resizeEvent(event);
    m_grip->move(width() - m_grip->width(), height() - m_grip->height());
    if (QApplication::mouseButtons().testFlag(Qt::LeftButton)) {
        emit resized();
    }
}

void SubtitlePanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && windowHandle() != nullptr) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    FloatingPanel::mousePressEvent(event);
}
