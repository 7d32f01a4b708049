/*
 * Maps shortcut choices and the translate chord to lists of keys, and has the list overload of
 * label() turn each into text, so that wording and separator are decided in one place.
 */
#include "ui/kit/ShortcutLabels.h"

#include <QStringList>

QString ShortcutLabels::label(ShortcutChoice choice)
{
    switch (choice) {
    case ShortcutChoice::controlOption:
        return label({Key::control, Key::alt});
    case ShortcutChoice::fn:
        return label({Key::fn});
    case ShortcutChoice::rightOption:
        return label({Key::rightAlt});
    }
    // Reached only by a value outside the enumerators, which reads as controlOption does.
    return label({Key::control, Key::alt});
}

QString ShortcutLabels::translateChord()
{
    return label({Key::control, Key::alt, Key::super, Key::letterT});
}

// Keeps the order the caller gives: {control, alt} collects "Ctrl" and "Alt" and joins them to
// "Ctrl+Alt". An empty list gives an empty string.
QString ShortcutLabels::label(std::initializer_list<Key> keys)
{
    QStringList names;
    for (const Key key : keys) {
        switch (key) {
        case Key::control:
            names.append(tr("Ctrl"));
            break;
        case Key::alt:
            names.append(tr("Alt"));
            break;
        case Key::super:
            names.append(tr("Super"));
            break;
        case Key::rightAlt:
            names.append(tr("Right Alt"));
            break;
        case Key::fn:
            names.append(tr("Fn"));
            break;
        case Key::letterT:
            names.append(QStringLiteral("T"));
            break;
        }
    }
    return names.join(u'+');
}
