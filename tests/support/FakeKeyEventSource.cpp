#include "support/FakeKeyEventSource.h"

bool FakeKeyEventSource::start()
{
    if (!available) {
        return false;
    }
    if (!m_running) {
        m_running = true;
        ++m_starts;
    }
    return true;
}

void FakeKeyEventSource::stop()
{
    m_running = false;
    m_state.clear();
}

void FakeKeyEventSource::setSwallowed(const Chord& chord, bool swallowed)
{
    m_swallowed.removeAll(chord);
    if (swallowed) {
        m_swallowed.append(chord);
    }
}

bool FakeKeyEventSource::press(Key key, int code)
{
    if (!m_running) {
        return true;
    }
    // As a key grab does: matched against the modifiers held when the key goes down.
    const Modifiers held = m_state.modifiers();
    bool delivered = true;
    for (const Chord& chord : m_swallowed) {
        if (chord.key == key && (chord.anyModifiers || chord.modifiers == held)) {
            delivered = false;
        }
    }
    const Event event = m_state.apply(static_cast<int>(key) * 1000 + code, key, true);
    emit keyEvent(event);
    return delivered;
}

void FakeKeyEventSource::release(Key key, int code)
{
    if (!m_running) {
        return;
    }
    const Event event = m_state.apply(static_cast<int>(key) * 1000 + code, key, false);
    emit keyEvent(event);
}
