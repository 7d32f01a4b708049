#pragma once

#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>

// The content of a floating panel that must act on the very first click and never take the keyboard
// focus: it hosts one root view filling it, reports the pointer entering it, leaving it and pressing
// anywhere in its tree, and keeps its window to the shape the root view paints.
//
// hoverChanged reports true on entering and on every press in the tree (also when the pointer is
// known to be inside), false on leaving. Qt holds the leave back while a button is pressed, so the
// first move outside the view during a press reports false at once.
//
// The whole view answers the pointer, its transparent corners too. Without a compositor the
// transparent parts of a window are not see-through, and the desktop would show them black: then,
// and only then, the window it fills (or the view, as a window of its own) is cut to the shape it is
// given, on every resize and whenever refreshShape() is called. X11 lets the pointer in only within
// a window's cut, so the hit area is the shape there; with a compositor it is the whole window.
class FirstClickHostingView : public QWidget
{
    Q_OBJECT
public:
    using Shape = std::function<QRegion(const QSize&)>;

    explicit FirstClickHostingView(QWidget* root, QWidget* parent = nullptr);
    ~FirstClickHostingView() override;

    QWidget* root() const { return m_root; }
    void setShape(Shape shape);
    // Whether the desktop shows the window's transparent parts through now; unset: it does not.
    using SeeThrough = std::function<bool()>;
    void setSeeThrough(SeeThrough seeThrough);
    // Masks again to the shape at the current size.
    void refreshShape();

signals:
    void hoverChanged(bool hovering);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Watches `widget` and everything below it for presses and moves.
    void watch(QObject* object);
    void pressed(const QMouseEvent* event);
    void moved(const QPointF& globalPosition, Qt::MouseButtons buttons);
    void report(bool hovering);

    QPointer<QWidget> m_root;
    Shape m_shape;
    SeeThrough m_seeThrough;
    // What was reported last, so that a drag outside reports its exit once.
    bool m_inside = false;
    std::optional<quint64> m_lastPress;
};
