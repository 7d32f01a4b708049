#include "shell/DictationPanel.h"

#include "platform/linux/X11WindowTraits.h"

#include <QPainter>
#include <QPainterPath>

DictationPanel::DictationPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("dictationPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_X11NetWmWindowTypeUtility);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

void DictationPanel::setContent(QWidget* content)
{
    delete m_content;
    m_content = content;
    if (m_content != nullptr) {
        m_content->setParent(this);
        m_content->setGeometry(rect());
        m_content->show();
    }
}

void DictationPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    X11WindowTraits::makeSticky(windowHandle());
}

void DictationPanel::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    emit hoverChanged(true);
}

void DictationPanel::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit hoverChanged(false);
}

void DictationPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_content != nullptr) {
        m_content->setGeometry(rect());
    }
}

void DictationPanel::paintEvent(QPaintEvent*)
{
    // Until the bar's own view is put in, a plain capsule shows where the bar is.
    if (m_content != nullptr) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, QColor(30, 30, 30, 220));
}
