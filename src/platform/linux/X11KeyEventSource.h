#pragma once

#include "platform/KeyEventSource.h"

#include <memory>

// The keyboard of an X11 session, on connections of its own: XInput 2 raw key events of all master
// keyboards, selected on the root window, so every key is seen whichever window has the focus and
// even while another program grabs the keyboard. Nothing is grabbed to observe; a chord is kept
// from the focused window with a passive key grab on the root window, for as long as it is asked
// for.
//
// Unavailable (start() answers false, with one log line saying why) without an X11 display, on a
// Wayland session without Xwayland for instance, or when the display lacks XInput 2.2.
//
// Lives on the UI thread; events are read when the connection's socket has data.
class X11KeyEventSource final : public KeyEventSource
{
    Q_OBJECT
public:
    explicit X11KeyEventSource(QObject* parent = nullptr);
    ~X11KeyEventSource() override;

    bool start() override;
    void stop() override;
    bool isRunning() const override;
    bool reportsKey(Key key) const override;
    void setSwallowed(const Chord& chord, bool swallowed) override;

private:
    void readEvents();

    struct Private;
    std::unique_ptr<Private> d;
};
