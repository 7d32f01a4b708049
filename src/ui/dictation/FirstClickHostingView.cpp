#include "ui/dictation/FirstClickHostingView.h"

#include <QChildEvent>
#include <QEnterEvent>
#include <QMouseEvent>

FirstClickHostingView::FirstClickHostingView(QWidget* root, QWidget* parent) : QWidget(parent), m_root(root)
{
    setObjectName(QStringLiteral("firstClickHostingView"));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    if (m_root != nullptr) {
        m_root->setParent(this);
        m_root->setGeometry(rect());
        watch(m_root);
    }
}

FirstClickHostingView::~FirstClickHostingView() = default;

void FirstClickHostingView::setShape(Shape shape)
{
    m_shape = std::move(shape);
    refreshShape();
}

void FirstClickHostingView::setSeeThrough(SeeThrough seeThrough)
{
    m_seeThrough = std::move(seeThrough);
    refreshShape();
}

void FirstClickHostingView::refreshShape()
{
    // Inside a window the view itself is never masked: a mask would keep the pointer out of its
    // transparent parts. (A view made a window of its own first keeps the cut it took then.)
    QWidget* panel = window();
    if (panel != this && !mask().isEmpty()) {
        clearMask();
    }
    if (panel != this && panel->size() != size()) {
        return;
    }
    const bool cut = m_shape && !(m_seeThrough && m_seeThrough());
    const QRegion shape = cut ? m_shape(size()) : QRegion();
    if (panel->mask() == shape) {
        return;
    }
    if (shape.isEmpty()) {
        panel->clearMask();
    } else {
        panel->setMask(shape);
    }
}

void FirstClickHostingView::watch(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children()) {
        if (child->isWidgetType()) {
            watch(child);
        }
    }
}

bool FirstClickHostingView::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        // The panel is never the active window: its tooltips must show all the same.
        window()->setAttribute(Qt::WA_AlwaysShowToolTips);
        refreshShape();
    }
    return QWidget::event(event);
}

bool FirstClickHostingView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) {
            watch(child);
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        pressed(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        moved(move->globalPosition(), move->buttons());
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FirstClickHostingView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    report(true);
}

void FirstClickHostingView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    report(false);
}

void FirstClickHostingView::mousePressEvent(QMouseEvent* event)
{
    pressed(event);
    QWidget::mousePressEvent(event);
}

void FirstClickHostingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_root != nullptr) {
        m_root->setGeometry(rect());
    }
    refreshShape();
}

void FirstClickHostingView::pressed(const QMouseEvent* event)
{
    // A press that a child left unhandled comes up to its parents again, as a copy with the same
    // time: it is one press.
    if (m_lastPress == event->timestamp()) {
        return;
    }
    m_lastPress = event->timestamp();
    m_inside = true;
    emit hoverChanged(true);
}

void FirstClickHostingView::moved(const QPointF& globalPosition, Qt::MouseButtons buttons)
{
    if (buttons == Qt::NoButton || !m_inside) {
        return;
    }
    // During a press the widget under it gets every move, inside or not, and the leave comes only
    // at the release: the first move outside is the exit.
    if (!rect().contains(mapFromGlobal(globalPosition).toPoint())) {
        report(false);
    }
}

void FirstClickHostingView::report(bool hovering)
{
    if (!hovering && !m_inside) {
        // Already reported: the leave that follows the release of a drag outside adds nothing.
        return;
    }
    m_inside = hovering;
    emit hoverChanged(hovering);
}
