#pragma once

struct _XDisplay;

// Stands for a compositing manager on the test session's display: it owns the screen's
// _NET_WM_CM_S0 selection for as long as it lives, which is how a program tells that the desktop
// shows the transparent parts of its windows through. It composites nothing.
class CompositorStandIn
{
public:
    CompositorStandIn();
    ~CompositorStandIn();
    CompositorStandIn(const CompositorStandIn&) = delete;
    CompositorStandIn& operator=(const CompositorStandIn&) = delete;

    // False without a display, or when another client already held the selection.
    bool isRunning() const { return m_window != 0; }

private:
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
};
