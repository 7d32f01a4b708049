#pragma once

#include <QFlags>
#include <QMetaType>
#include <QObject>

// The whole session's keyboard as the global shortcut sees it: every press and release of every
// key, whichever window has the focus, and the few chords the shortcut keeps from the focused window
// while it wants them.
//
// Only the keys the shortcut tells apart have a name; every other key is `other`, so nothing of what
// the user types travels past the source. Observing takes no grab; keeping a chord from the focused
// window does, and a chord of modifier keys alone cannot be kept (the window still sees the
// modifiers).
class KeyEventSource : public QObject
{
    Q_OBJECT
public:
    enum class Key
    {
        other,
        leftControl,
        rightControl,
        leftAlt,
        // Alt_R or ISO_Level3_Shift: which one the right Alt key gives depends on the layout.
        rightAlt,
        leftSuper,
        rightSuper,
        leftShift,
        rightShift,
        fn,
        escape,
        t,
    };

    enum class Modifier
    {
        control = 0x1,
        alt = 0x2,
        super = 0x4,
        shift = 0x8,
        fn = 0x10,
    };
    Q_DECLARE_FLAGS(Modifiers, Modifier)

    struct Event
    {
        Key key = Key::other;
        bool pressed = false;
        // The modifiers held once this press or release has happened.
        Modifiers modifiers;
    };

    // A key pressed while exactly these modifiers are held, or with any modifiers at all.
    struct Chord
    {
        Key key = Key::other;
        Modifiers modifiers;
        bool anyModifiers = false;

        friend bool operator==(const Chord&, const Chord&) = default;
    };

    using QObject::QObject;

    // Starts observing; true when the keyboard is being watched (also when it already was).
    // False when this session's keyboard cannot be watched; the source says why in the log.
    virtual bool start() = 0;
    // Stops observing and lets every chord pass; the chords asked for are kept again on the next start.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Whether the keyboard reports this key at all (many keyboards handle Fn in their firmware).
    virtual bool reportsKey(Key key) const = 0;
    // Keeps the chord's presses from the focused window (they are still observed), or lets them pass
    // again. Best effort: a chord another program has taken keeps reaching that program. Asked for while
    // stopped, it is kept from the next start on.
    virtual void setSwallowed(const Chord& chord, bool swallowed) = 0;

    static bool isModifier(Key key);
    // The modifier a key holds down, or no flag for other keys.
    static Modifiers modifierOf(Key key);

signals:
    void keyEvent(const KeyEventSource::Event& event);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(KeyEventSource::Modifiers)
Q_DECLARE_METATYPE(KeyEventSource::Event)
