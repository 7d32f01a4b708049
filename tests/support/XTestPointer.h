#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

struct _XDisplay;

// Moves the pointer and presses its buttons on the X11 display of the test session through XTest,
// from a connection of its own, as a person with a mouse would. Also reads which window the window
// manager holds active.
class XTestPointer
{
public:
    XTestPointer();
    ~XTestPointer();
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    // False without a display or without XTest.
    bool isOpen() const { return m_display != nullptr; }

    // Each call returns once the server has the event. A button still down is released on destruction.
    void moveTo(const QPoint& global);
    void press(int button = 1);
    void release(int button = 1);
    void click(const QPoint& global, int button = 1);

    // The window manager's _NET_ACTIVE_WINDOW (0: none), if it keeps one.
    std::optional<unsigned long> activeWindow() const;
    // Returns once the window manager has handled what this program's windows asked of the server
    // before the call (a map, a raise, the focus it gives a new window) and this program has taken
    // what came of it: the window manager handles its requests in order, and this waits for its
    // answer to one more, the frame extents of a window of our own, between two round trips of the
    // application's own connection. False without a display, or when no answer comes within
    // `timeoutMs`.
    bool waitForWindowManager(int timeoutMs = 5000) const;
    // Whether the window manager manages a window of process `pid` (in its _NET_CLIENT_LIST, with
    // that _NET_WM_PID): the process has shown it.
    bool managesWindowOf(qint64 pid) const;
    // Where the server has the window now, in root coordinates (what the pointer meets), if it
    // exists.
    std::optional<QRect> windowGeometry(unsigned long window) const;

private:
    _XDisplay* m_display = nullptr;
    int m_down = 0;
};
