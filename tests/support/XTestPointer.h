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
    // Where the server has the window now, in root coordinates (what the pointer meets), if it
    // exists.
    std::optional<QRect> windowGeometry(unsigned long window) const;

private:
    _XDisplay* m_display = nullptr;
    int m_down = 0;
};
