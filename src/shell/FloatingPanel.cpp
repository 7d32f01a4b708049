#include "shell/FloatingPanel.h"

#include "platform/linux/X11WindowTraits.h"

#include <QWindow>

FloatingPanel::FloatingPanel(const QString& name, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(name);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    // A click on the panel itself gives nothing the focus: the field the user works in keeps it.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

void FloatingPanel::setContent(QWidget* content)
{
    delete m_content;
    m_content = content;
    if (m_content != nullptr) {
        m_content->setParent(this);
        m_content->setGeometry(rect());
        m_content->show();
    }
    contentChanged();
}

void FloatingPanel::setAcceptsKeyboard(bool accept)
{
    if (QWindow* window = windowHandle()) {
        window->setFlag(Qt::WindowDoesNotAcceptFocus, !accept);
    }
}

void FloatingPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    X11WindowTraits::makeSticky(windowHandle());
}

void FloatingPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_content != nullptr) {
        m_content->setGeometry(rect());
    }
}
