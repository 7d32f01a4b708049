#pragma once

#include "dictation/ShortcutChoice.h"

#include <QCoreApplication>
#include <QString>

#include <initializer_list>

// How a shortcut reads on this desktop: its keys named the way Linux desktops write them ("Ctrl",
// "Alt", "Super", "Right Alt", "Fn"), joined with "+". Key caps, pickers, help texts, the tour's
// demos and accessible names all take their labels from here, so a key never reads two ways.
class ShortcutLabels
{
    Q_DECLARE_TR_FUNCTIONS(ShortcutLabels)
public:
    enum class Key
    {
        control,
        alt,
        super,
        rightAlt,
        fn,
        letterT,
    };

    // The keys that start voice input with `choice`: "Ctrl+Alt", "Fn" or "Right Alt".
    static QString label(ShortcutChoice choice);
    // The chord that translates the selected text: "Ctrl+Alt+Super+T".
    static QString translateChord();
    // The one function that turns keys into a label; the key names are translatable ("Strg" on a
    // German keyboard).
    static QString label(std::initializer_list<Key> keys);
};
