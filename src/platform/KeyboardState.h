#pragma once

#include "platform/KeyEventSource.h"

#include <QHash>

// The modifiers held now, followed from the presses and releases of the modifier keys themselves
// (raw key events carry no modifier state). A modifier is held while any of its keys is down, so
// releasing one Control key while the other is still down keeps Control held.
class KeyboardState
{
public:
    // Records a press or release of a key; `code` tells two keys of the same name apart (the
    // keycode). Gives the event with the modifiers held afterwards.
    KeyEventSource::Event apply(int code, KeyEventSource::Key key, bool pressed);
    KeyEventSource::Modifiers modifiers() const;
    void clear() { m_held.clear(); }

private:
    QHash<int, KeyEventSource::Key> m_held;
};
