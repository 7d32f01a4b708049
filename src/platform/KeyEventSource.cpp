/*
 * Maps keys to modifier flags in one switch and derives the modifier test from it, so the two
 * agree.
 */
#include "platform/KeyEventSource.h"

bool KeyEventSource::isModifier(Key key)
{
    return modifierOf(key) != Modifiers();
}

KeyEventSource::Modifiers KeyEventSource::modifierOf(Key key)
{
    switch (key) {
    // Left and right keys give the same flag, so the result does not tell the sides apart.
    case Key::leftControl:
    case Key::rightControl:
        return Modifier::control;
    case Key::leftAlt:
    case Key::rightAlt:
        return Modifier::alt;
    case Key::leftSuper:
    case Key::rightSuper:
        return Modifier::super;
    case Key::leftShift:
    case Key::rightShift:
        return Modifier::shift;
    case Key::fn:
        return Modifier::fn;
    // These keys leave the switch for the empty flags, which makes isModifier false.
    case Key::other:
    case Key::escape:
    case Key::t:
        break;
    }
    return {};
}
