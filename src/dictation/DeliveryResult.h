#pragma once

#include <QString>

#include <cstdint>

// The outcome of one paste.
enum class DeliveryResult : std::uint8_t
{
    // After the paste the field's value equals the expected text.
    inserted = 0,
    // The paste keystroke was sent; its arrival is not confirmed.
    pasted = 1,
    // Nothing was pasted (modifier keys still held, no key events, the clipboard refused the text),
    // or the value stayed exactly as before the paste.
    pasteUnconfirmed = 2,
    // No destination, cancelled before the paste, or the destination is no longer the focused place.
    targetChanged = 3,
};

QString rawValue(DeliveryResult result);
