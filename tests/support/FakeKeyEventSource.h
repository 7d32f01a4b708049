#pragma once

#include "platform/KeyEventSource.h"
#include "platform/KeyboardState.h"

#include <QList>

// A keyboard played by a test. Presses and releases come out as the X11 source gives them (the same
// modifier tracking), and a press answers whether it would reach the focused window, given the
// chords swallowed at that moment.
class FakeKeyEventSource final : public KeyEventSource
{
    Q_OBJECT
public:
    using KeyEventSource::KeyEventSource;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }
    bool reportsKey(Key key) const override { return key != Key::fn || reportsFn; }
    void setSwallowed(const Chord& chord, bool swallowed) override;

    // start() answers false while this is false (a session whose keyboard cannot be watched).
    bool available = true;
    bool reportsFn = true;

    // Plays one key; nothing comes out while stopped. A press answers whether the focused window
    // gets it. Two keys of the same name are told apart by `code`.
    bool press(Key key, int code = 0);
    void release(Key key, int code = 0);

    // The chords the shortcut asked to keep from the focused window (kept only while running).
    QList<Chord> swallowed() const { return m_swallowed; }
    bool isSwallowed(const Chord& chord) const { return m_running && m_swallowed.contains(chord); }
    int starts() const { return m_starts; }

private:
    KeyboardState m_state;
    QList<Chord> m_swallowed;
    bool m_running = false;
    int m_starts = 0;
};
