#include "shell/SubtitlePanel.h"

#include "platform/linux/X11WindowTraits.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSizeGrip>
#include <QWindow>

SubtitlePanel::SubtitlePanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("subtitlePanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicking the background moves the panel and gives nothing the focus; a control inside takes it
    // when clicked, and only then does the panel accept the keyboard.
    setFocusPolicy(Qt::NoFocus);
    qApp->installEventFilter(this);
    setMouseTracking(true);
    m_grip = new QSizeGrip(this);
    m_grip->setObjectName(QStringLiteral("subtitlePanelGrip"));
    m_grip->resize(m_grip->sizeHint());
}

void SubtitlePanel::setContent(QWidget* content)
{
    delete m_content;
    m_content = content;
    if (m_content != nullptr) {
        m_content->setParent(this);
        m_content->setGeometry(rect());
        m_content->show();
        m_grip->raise();
    }
}

bool SubtitlePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched != this && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == this && (widget->focusPolicy() & Qt::ClickFocus) != 0) {
            acceptKeyboard(true);
            activateWindow();
            widget->setFocus(Qt::MouseFocusReason);
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool SubtitlePanel::event(QEvent* event)
{
    // Once the user has gone elsewhere, the panel stops taking the keyboard again.
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide) {
        acceptKeyboard(false);
    }
    return QWidget::event(event);
}

void SubtitlePanel::acceptKeyboard(bool accept)
{
    if (QWindow* window = windowHandle()) {
        window->setFlag(Qt::WindowDoesNotAcceptFocus, !accept);
    }
}

bool SubtitlePanel::acceptsKeyboard() const
{
    const QWindow* window = windowHandle();
    return window != nullptr && !window->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

void SubtitlePanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    X11WindowTraits::makeSticky(windowHandle());
}

void SubtitlePanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    emit moved(QApplication::mouseButtons().testFlag(Qt::LeftButton));
}

void SubtitlePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_content != nullptr) {
        m_content->setGeometry(rect());
    }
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
    QWidget::mousePressEvent(event);
}

void SubtitlePanel::paintEvent(QPaintEvent*)
{
    // Until the subtitles' own view is put in, a dark surface with the panel's title.
    if (m_content != nullptr) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(surface, QColor(20, 20, 22, 225));
    painter.setPen(QColor(235, 235, 240));
    painter.drawText(rect(), Qt::AlignCenter, windowTitle());
}
