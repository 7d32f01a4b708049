#include "platform/KeyboardState.h"

KeyEventSource::Event KeyboardState::apply(int code, KeyEventSource::Key key, bool pressed)
{
    if (KeyEventSource::isModifier(key)) {
        if (pressed) {
            m_held.insert(code, key);
        } else {
            m_held.remove(code);
        }
    }
    return KeyEventSource::Event{key, pressed, modifiers()};
}

KeyEventSource::Modifiers KeyboardState::modifiers() const
{
    KeyEventSource::Modifiers held;
    for (const KeyEventSource::Key key : m_held) {
        held |= KeyEventSource::modifierOf(key);
    }
    return held;
}
