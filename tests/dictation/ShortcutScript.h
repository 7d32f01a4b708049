#pragma once

#include "dictation/GlobalShortcut.h"

#include "support/VirtualClock.h"

#include <QStringList>

#include <functional>
#include <vector>

// A few seconds of keyboard use written down, so that the same gestures can be played on the fake
// keyboard and, through XTest, on a real X11 display, and their outcomes compared.
namespace shortcut_script {

using Key = KeyEventSource::Key;

struct Step
{
    enum class Kind
    {
        press,
        release,
        wait,
    };
    Kind kind;
    Key key = Key::other;
    double seconds = 0;
};

using Script = std::vector<Step>;

inline Step press(Key key)
{
    return {Step::Kind::press, key};
}
inline Step release(Key key)
{
    return {Step::Kind::release, key};
}
inline Step wait(double seconds)
{
    return {Step::Kind::wait, Key::other, seconds};
}

// The keys of a choice, in the order they are pressed.
inline std::vector<Key> keysOf(ShortcutChoice choice)
{
    switch (choice) {
    case ShortcutChoice::controlOption:
        return {Key::leftControl, Key::leftAlt};
    case ShortcutChoice::fn:
        return {Key::fn};
    case ShortcutChoice::rightOption:
        return {Key::rightAlt};
    }
    return {};
}

inline Script pressShortcut(ShortcutChoice choice)
{
    Script steps;
    for (Key key : keysOf(choice)) {
        steps.push_back(press(key));
    }
    return steps;
}

inline Script releaseShortcut(ShortcutChoice choice)
{
    Script steps;
    const auto keys = keysOf(choice);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        steps.push_back(release(*it));
    }
    return steps;
}

inline Script concat(std::initializer_list<Script> parts)
{
    Script all;
    for (const Script& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Presses the shortcut, holds it this long and lets go.
inline Script hold(ShortcutChoice choice, double seconds)
{
    return concat({pressShortcut(choice), {wait(seconds)}, releaseShortcut(choice)});
}

inline Script tapKey(Key key)
{
    return {press(key), release(key)};
}

inline QString nameOf(DictationGesture::Action action)
{
    switch (action) {
    case DictationGesture::Action::start:
        return QStringLiteral("start");
    case DictationGesture::Action::finish:
        return QStringLiteral("finish");
    case DictationGesture::Action::cancel:
        return QStringLiteral("cancel");
    }
    return {};
}

// What the model does with the shortcut's reports, as far as the shortcut sees it: a start makes the
// dictation active, a finish or cancel ends it and resets the gesture. Every report is written down.
inline void attachModel(GlobalShortcut& shortcut, QStringList& log)
{
    shortcut.onAction = [&shortcut, &log](DictationGesture::Action action) {
        log.append(nameOf(action));
        if (action == DictationGesture::Action::start) {
            shortcut.setActive(true);
        } else {
            shortcut.setActive(false);
            shortcut.reset();
        }
    };
    shortcut.onTranslateSelection = [&log] { log.append(QStringLiteral("translate")); };
}

} // namespace shortcut_script
