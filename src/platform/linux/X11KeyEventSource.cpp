#include "platform/linux/X11KeyEventSource.h"

#include "platform/KeyboardState.h"

#include <QList>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

// Xlib last: its macros (None, Bool, Status, KeyPress, ...) break Qt's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace {

Q_LOGGING_CATEGORY(lcKeys, "app.quibrel.platform.keys")

using Key = KeyEventSource::Key;
using Modifier = KeyEventSource::Modifier;
using Modifiers = KeyEventSource::Modifiers;

// XF86Fn: the header's own macro cannot be used, it is built from a helper macro that the header
// undefines again at its end.
constexpr KeySym fnKeysym = 0x10081000 + 0x1D0;

Key keyOfKeysym(KeySym sym)
{
    switch (sym) {
    case XK_Control_L:
        return Key::leftControl;
    case XK_Control_R:
        return Key::rightControl;
    case XK_Alt_L:
        return Key::leftAlt;
    case XK_Alt_R:
    case XK_ISO_Level3_Shift:
        return Key::rightAlt;
    case XK_Super_L:
        return Key::leftSuper;
    case XK_Super_R:
        return Key::rightSuper;
    case XK_Shift_L:
        return Key::leftShift;
    case XK_Shift_R:
        return Key::rightShift;
    case XK_Escape:
        return Key::escape;
    case XK_t:
        return Key::t;
    case fnKeysym:
        return Key::fn;
    default:
        return Key::other;
    }
}

// Collects the X errors of the requests made while it lives, instead of the process-wide handler
// (which exits the process unless the toolkit replaced it). Everything runs on the UI thread.
class ErrorTrap
{
public:
    explicit ErrorTrap(Display* display) : m_display(display)
    {
        s_errors = 0;
        m_previous = XSetErrorHandler(&ErrorTrap::record);
    }
    ~ErrorTrap() { XSetErrorHandler(m_previous); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server to answer every request so far; true when one of them failed.
    bool failed()
    {
        XSync(m_display, False);
        return s_errors > 0;
    }

private:
    static int record(Display*, XErrorEvent*)
    {
        ++s_errors;
        return 0;
    }

    static inline int s_errors = 0;
    Display* m_display;
    XErrorHandler m_previous;
};

// One passive grab on the root window.
struct Grab
{
    KeyCode keycode;
    unsigned int modifiers;
};

} // namespace

struct X11KeyEventSource::Private
{
    // Observes: raw key events and the keymap.
    Display* display = nullptr;
    // Holds the grabs. A connection of its own, because the server keeps raw events from the client
    // whose grab on the root window is active: with one connection, every key pressed while a kept
    // chord is down (the releases among them) would go unseen.
    Display* grabber = nullptr;
    Window root = 0;
    int xinputOpcode = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QSocketNotifier> grabNotifier;
    KeyboardState state;
    QList<Chord> wanted;
    std::vector<Grab> grabs;
    QString lastProblem;
    bool conflictLogged = false;
    // Modifier masks of the core protocol, read from the modifier mapping.
    std::array<std::vector<unsigned int>, 5> masksOf; // control, alt, super, shift, fn
    std::vector<unsigned int> lockMasks;              // Caps Lock and Num Lock: ignored by the grabs

    Key keyOf(int keycode) const
    {
        return keyOfKeysym(XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0));
    }

    void problem(const QString& text)
    {
        // Once per cause: the model asks again on every permission refresh.
        if (text != lastProblem) {
            qCWarning(lcKeys).noquote() << text;
            lastProblem = text;
        }
    }

    void readModifierMapping()
    {
        for (auto& masks : masksOf) {
            masks.clear();
        }
        lockMasks = {LockMask};
        XModifierKeymap* map = XGetModifierMapping(display);
        if (!map) {
            return;
        }
        for (int row = 0; row < 8; ++row) {
            const unsigned int mask = 1u << row;
            for (int i = 0; i < map->max_keypermod; ++i) {
                const KeyCode code = map->modifiermap[row * map->max_keypermod + i];
                if (code == 0) {
                    continue;
                }
                const KeySym sym = XkbKeycodeToKeysym(display, code, 0, 0);
                std::vector<unsigned int>* into = nullptr;
                if (sym == XK_Num_Lock) {
                    into = &lockMasks;
                } else if (const Modifiers modifier = modifierOf(keyOfKeysym(sym))) {
                    const std::array flags{Modifier::control, Modifier::alt, Modifier::super, Modifier::shift,
                                           Modifier::fn};
                    for (std::size_t f = 0; f < flags.size(); ++f) {
                        if (modifier.testFlag(flags[f])) {
                            into = &masksOf[f];
                        }
                    }
                }
                if (into && std::find(into->begin(), into->end(), mask) == into->end()) {
                    into->push_back(mask);
                }
            }
        }
        XFreeModifiermap(map);
    }

    // Every core modifier state in which the chord's key must be kept: each way of holding exactly
    // the chord's modifiers (Alt may be on two masks when right Alt is ISO_Level3_Shift), with or
    // without Caps Lock and Num Lock.
    std::vector<unsigned int> grabStates(const Chord& chord) const
    {
        if (chord.anyModifiers) {
            // Every state one by one rather than AnyModifier: that one request fails as a whole when
            // another program holds the key with any modifiers at all (window managers bind Alt+Escape),
            // while single states fail alone and leave the rest kept.
            std::vector<unsigned int> all;
            for (unsigned int state = 0; state < 256; ++state) {
                all.push_back(state);
            }
            return all;
        }
        std::vector<unsigned int> states{0};
        const std::array flags{Modifier::control, Modifier::alt, Modifier::super, Modifier::shift, Modifier::fn};
        for (std::size_t f = 0; f < flags.size(); ++f) {
            if (!chord.modifiers.testFlag(flags[f])) {
                continue;
            }
            const auto& masks = masksOf[f];
            if (masks.empty()) {
                return {};
            }
            std::vector<unsigned int> ways;
            for (unsigned int subset = 1; subset < (1u << masks.size()); ++subset) {
                unsigned int combined = 0;
                for (std::size_t m = 0; m < masks.size(); ++m) {
                    if (subset & (1u << m)) {
                        combined |= masks[m];
                    }
                }
                ways.push_back(combined);
            }
            std::vector<unsigned int> next;
            for (unsigned int state : states) {
                for (unsigned int way : ways) {
                    next.push_back(state | way);
                }
            }
            states = std::move(next);
        }
        std::vector<unsigned int> withLocks;
        for (unsigned int lockSubset = 0; lockSubset < (1u << lockMasks.size()); ++lockSubset) {
            unsigned int locks = 0;
            for (std::size_t m = 0; m < lockMasks.size(); ++m) {
                if (lockSubset & (1u << m)) {
                    locks |= lockMasks[m];
                }
            }
            for (unsigned int state : states) {
                if ((state & locks) == 0) {
                    withLocks.push_back(state | locks);
                }
            }
        }
        return withLocks;
    }

    std::vector<KeyCode> keycodesOf(Key key) const
    {
        std::vector<KeyCode> codes;
        int first = 0;
        int last = 0;
        XDisplayKeycodes(display, &first, &last);
        for (int code = first; code <= last; ++code) {
            if (keyOf(code) == key) {
                codes.push_back(static_cast<KeyCode>(code));
            }
        }
        return codes;
    }

    void grab(const Chord& chord)
    {
        // A chord of modifiers alone cannot be kept: a grab on a modifier key would take every key
        // pressed while it is held.
        if (chord.key == Key::other || isModifier(chord.key)) {
            return;
        }
        const std::vector<unsigned int> states = grabStates(chord);
        const std::vector<KeyCode> codes = keycodesOf(chord.key);
        ErrorTrap trap(grabber);
        std::vector<Grab> made;
        for (KeyCode code : codes) {
            for (unsigned int modifiers : states) {
                XGrabKey(grabber, code, modifiers, root, False, GrabModeAsync, GrabModeAsync);
                made.push_back(Grab{code, modifiers});
            }
        }
        if (trap.failed() && !conflictLogged) {
            // Another program holds some of them (window managers bind Alt+Escape); whatever was granted
            // still works. Said once: a kept Escape is asked for at every press of the shortcut.
            qCInfo(lcKeys) << "Some key chords of the shortcut are held by another program and keep reaching it";
            conflictLogged = true;
        }
        grabs.insert(grabs.end(), made.begin(), made.end());
    }

    void ungrab(const Chord& chord)
    {
        const std::vector<KeyCode> codes = keycodesOf(chord.key);
        const std::vector<unsigned int> states = grabStates(chord);
        ErrorTrap trap(grabber);
        std::erase_if(grabs, [&](const Grab& g) {
            const bool ours = std::find(codes.begin(), codes.end(), g.keycode) != codes.end() &&
                              std::find(states.begin(), states.end(), g.modifiers) != states.end();
            if (ours) {
                XUngrabKey(grabber, g.keycode, g.modifiers, root);
            }
            return ours;
        });
        trap.failed();
    }

    void ungrabAll()
    {
        ErrorTrap trap(grabber);
        for (const Grab& g : grabs) {
            XUngrabKey(grabber, g.keycode, g.modifiers, root);
        }
        grabs.clear();
        trap.failed();
    }

    void grabAll()
    {
        for (const Chord& chord : wanted) {
            grab(chord);
        }
    }

    // The modifier keys already held when watching begins.
    void readHeldKeys()
    {
        state.clear();
        char keys[32] = {};
        XQueryKeymap(display, keys);
        for (int code = 0; code < 256; ++code) {
            if (keys[code / 8] & (1 << (code % 8))) {
                const Key key = keyOf(code);
                if (isModifier(key)) {
                    state.apply(code, key, true);
                }
            }
        }
    }
};

X11KeyEventSource::X11KeyEventSource(QObject* parent) : KeyEventSource(parent), d(std::make_unique<Private>()) {}

X11KeyEventSource::~X11KeyEventSource()
{
    stop();
}

bool X11KeyEventSource::isRunning() const
{
    return d->display != nullptr;
}

bool X11KeyEventSource::start()
{
    if (d->display) {
        return true;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        d->problem(QStringLiteral("No X11 display (DISPLAY is not set): the keyboard of this session cannot be "
                                  "watched, so the global shortcut is unavailable"));
        return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        d->problem(QStringLiteral("Cannot connect to the X11 display: the global shortcut is unavailable"));
        return false;
    }
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) {
        XCloseDisplay(display);
        d->problem(QStringLiteral("The X11 display lacks XInput 2.2: the keyboard of this session cannot be "
                                  "watched, so the global shortcut is unavailable"));
        return false;
    }

    Display* grabber = XOpenDisplay(nullptr);
    if (!grabber) {
        XCloseDisplay(display);
        d->problem(QStringLiteral("Cannot connect to the X11 display: the global shortcut is unavailable"));
        return false;
    }
    d->display = display;
    d->grabber = grabber;
    d->root = DefaultRootWindow(display);
    d->xinputOpcode = opcode;

    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> mask{};
    XISetMask(mask.data(), XI_RawKeyPress);
    XISetMask(mask.data(), XI_RawKeyRelease);
    XIEventMask selection{XIAllMasterDevices, static_cast<int>(mask.size()), mask.data()};
    {
        ErrorTrap trap(display);
        XISelectEvents(display, d->root, &selection, 1);
        if (trap.failed()) {
            XCloseDisplay(grabber);
            XCloseDisplay(display);
            d->display = nullptr;
            d->grabber = nullptr;
            d->problem(QStringLiteral("The X11 display refused raw key events: the global shortcut is unavailable"));
            return false;
        }
    }
    d->lastProblem.clear();
    d->readModifierMapping();
    d->readHeldKeys();
    d->grabAll();

    d->notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this, &X11KeyEventSource::readEvents);
    d->grabNotifier = std::make_unique<QSocketNotifier>(ConnectionNumber(grabber), QSocketNotifier::Read);
    connect(d->grabNotifier.get(), &QSocketNotifier::activated, this, &X11KeyEventSource::readEvents);
    // Replies waited for above may have brought events along; the socket will not announce them.
    QMetaObject::invokeMethod(this, &X11KeyEventSource::readEvents, Qt::QueuedConnection);
    qCInfo(lcKeys) << "Watching the keyboard of the X11 session";
    return true;
}

void X11KeyEventSource::stop()
{
    if (!d->display) {
        return;
    }
    d->notifier.reset();
    d->grabNotifier.reset();
    // The grabs end here, answered by the server, before stop() returns. Closing the connection would
    // end them too, but only once the server gets round to the closed connection, unordered with what
    // other clients send meanwhile: a key pressed right after stop() could still go to the grab.
    d->ungrabAll();
    XCloseDisplay(d->grabber);
    XCloseDisplay(d->display);
    d->grabber = nullptr;
    d->display = nullptr;
    d->state.clear();
}

bool X11KeyEventSource::reportsKey(Key key) const
{
    return d->display && key != Key::other && !d->keycodesOf(key).empty();
}

void X11KeyEventSource::setSwallowed(const Chord& chord, bool swallowed)
{
    const bool was = d->wanted.contains(chord);
    if (was == swallowed) {
        return;
    }
    if (swallowed) {
        d->wanted.append(chord);
    } else {
        d->wanted.removeAll(chord);
    }
    if (!d->display) {
        return;
    }
    if (swallowed) {
        d->grab(chord);
    } else {
        d->ungrab(chord);
    }
    if (XEventsQueued(d->display, QueuedAlready) > 0 || XEventsQueued(d->grabber, QueuedAlready) > 0) {
        QMetaObject::invokeMethod(this, &X11KeyEventSource::readEvents, Qt::QueuedConnection);
    }
}

void X11KeyEventSource::readEvents()
{
    const QPointer<X11KeyEventSource> self(this);
    // The grabbing connection gets the key events of its grabs and the keymap changes: their only
    // purpose was to keep the keys away from other windows.
    while (d->grabber && XPending(d->grabber) > 0) {
        XEvent event;
        XNextEvent(d->grabber, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
        }
    }
    while (self && d->display && XPending(d->display) > 0) {
        XEvent event;
        XNextEvent(d->display, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            if (event.xmapping.request == MappingModifier || event.xmapping.request == MappingKeyboard) {
                // The keys now sit on other keycodes or modifiers: grab them where they are.
                d->ungrabAll();
                d->readModifierMapping();
                d->grabAll();
            }
            continue;
        }
        XGenericEventCookie* cookie = &event.xcookie;
        if (event.type != GenericEvent || cookie->extension != d->xinputOpcode) {
            continue;
        }
        if (!XGetEventData(d->display, cookie)) {
            continue;
        }
        const int type = cookie->evtype;
        const bool isKey = type == XI_RawKeyPress || type == XI_RawKeyRelease;
        const int keycode = isKey ? static_cast<const XIRawEvent*>(cookie->data)->detail : 0;
        XFreeEventData(d->display, cookie);
        if (!isKey) {
            continue;
        }
        const Event keyEvent = d->state.apply(keycode, d->keyOf(keycode), type == XI_RawKeyPress);
        emit this->keyEvent(keyEvent);
    }
}
