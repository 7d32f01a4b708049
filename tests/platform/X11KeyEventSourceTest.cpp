/*
 * Plays key presses through XTest on an X11 display and checks what X11KeyEventSource reports and
 * what it keeps from the focused window. The fixture collects reported events in one list, and
 * play() waits for that list to grow before it returns, so tests can compare events by position.
 * Tests of swallowed chords also need a focused Qt window and use a key that gets through as a
 * marker, because a key that stays away cannot be waited for. The remaining tests cover the lock
 * state and a source without a display.
 */
#include "platform/linux/X11KeyEventSource.h"

#include "support/FocusedTestWindow.h"
#include "support/LogCapture.h"
#include "support/XTestKeyboard.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace {

using Key = KeyEventSource::Key;
using Modifier = KeyEventSource::Modifier;
using Modifiers = KeyEventSource::Modifiers;
using Event = KeyEventSource::Event;

// The log category in which the test without a display counts the source's messages.
constexpr char keysCategory[] = "app.quibrel.platform.keys";

// Text for failure messages: a press of a key with the number 5 and modifier bits 1 reads "5+/1 ",
// its release without modifiers "5-/0 ".
std::string describe(const QList<Event>& events)
{
    std::string text;
    for (const Event& e : events) {
        text += std::to_string(static_cast<int>(e.key)) + (e.pressed ? "+" : "-") + "/" +
                std::to_string(e.modifiers.toInt()) + " ";
    }
    return text;
}

// The real source on the test session's display, with key presses played through XTest.
class X11KeyEventSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Checked before start(), so that a machine without a display skips the test instead of
        // failing it. A skip in SetUp() also keeps the test body from running.
        if (qEnvironmentVariableIsEmpty("DISPLAY") || !keyboard.isOpen()) {
            GTEST_SKIP() << "no X11 display with XTest: run inside scripts/test-session";
        }
        // Connected before start(), so no early event is lost. The connection survives stop(), so
        // a test that restarts the source goes on collecting in the same list.
        QObject::connect(&source, &KeyEventSource::keyEvent, [this](const Event& event) { events.append(event); });
        ASSERT_TRUE(source.start());
    }

    // Plays a key and waits until the source has reported it.
    void play(Key key, bool down) { playKeysym(XTestKeyboard::keysymOf(key), down); }
    // A failed wait returns from this function only: the test is marked as failed, but its body
    // goes on.
    void playKeysym(unsigned long keysym, bool down)
    {
        // Counted before the key is played, so that its event is sure to count as new.
        const qsizetype before = events.size();
        down ? keyboard.pressKeysym(keysym) : keyboard.releaseKeysym(keysym);
        // The wait runs the event loop for up to 3 seconds. It also works for swallowed chords,
        // since the source still reports those.
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() > before; }, 3000)) << "no event from the source";
    }

    // A window that has the focus, for what the source lets through; skips without Qt's xcb platform.
    bool focusWindow()
    {
        // With another platform plugin, such as offscreen, the window is no X11 window and keys
        // played through XTest cannot reach it.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            return false;
        }
        return window.showFocused();
    }

    // Declared first and so destroyed last: the lock state is put back after the window and the
    // source are gone.
    XTestKeyboard keyboard;
    X11KeyEventSource source;
    QList<Event> events;
    FocusedTestWindow window;
};

TEST_F(X11KeyEventSourceTest, ReportsPressesAndReleasesWithTheModifiersHeld)
{
    play(Key::leftControl, true);
    play(Key::leftAlt, true);
    play(Key::other, true);
    play(Key::other, false);
    play(Key::leftAlt, false);
    play(Key::leftControl, false);

    const Modifiers controlAlt = Modifiers(Modifier::control) | Modifier::alt;
    // The modifiers are those after the event: the press of Control already carries control, and
    // its release carries none.
    const QList<Event> expected{{Key::leftControl, true, Modifier::control},
                                {Key::leftAlt, true, controlAlt},
                                {Key::other, true, controlAlt},
                                {Key::other, false, controlAlt},
                                {Key::leftAlt, false, Modifier::control},
                                {Key::leftControl, false, {}}};
    // Asserted before the loop, which indexes events by the positions of the expected list.
    ASSERT_EQ(events.size(), expected.size()) << describe(events);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].key, expected[i].key) << i;
        EXPECT_EQ(events[i].pressed, expected[i].pressed) << i;
        EXPECT_EQ(events[i].modifiers, expected[i].modifiers) << i;
    }
}

// One row of the key table: the keysym to play, and the key and modifiers its press must be
// reported with. The name becomes part of the test name, so it may hold only letters, digits and
// underscores.
struct NamedKey
{
    const char* name;
    unsigned long keysym;
    Key key;
    Modifiers modifiers;
};

// The fixture itself has no parameter because TEST_F uses it too; this class adds one for TEST_P.
class X11KeyEventSourceKeyTest : public X11KeyEventSourceTest, public ::testing::WithParamInterface<NamedKey>
{
};

// With a single key down, its modifier must be there on the press and gone on the release.
TEST_P(X11KeyEventSourceKeyTest, NamesTheKeyAndItsModifier)
{
    const NamedKey& k = GetParam();
    playKeysym(k.keysym, true);
    playKeysym(k.keysym, false);
    ASSERT_EQ(events.size(), 2) << describe(events);
    EXPECT_EQ(events[0].key, k.key);
    EXPECT_EQ(events[0].modifiers, k.modifiers);
    EXPECT_EQ(events[1].key, k.key);
    EXPECT_EQ(events[1].modifiers, Modifiers());
}

// Alt_R and ISO_Level3_Shift both stand for the right Alt key, which sends the latter in layouts
// with AltGr. Keys without a name of their own, Caps Lock among them, come as Key::other and add
// no modifier.
INSTANTIATE_TEST_SUITE_P(Keys, X11KeyEventSourceKeyTest,
                         ::testing::Values(NamedKey{"ControlL", XK_Control_L, Key::leftControl, Modifier::control},
                                           NamedKey{"ControlR", XK_Control_R, Key::rightControl, Modifier::control},
                                           NamedKey{"AltL", XK_Alt_L, Key::leftAlt, Modifier::alt},
                                           NamedKey{"AltR", XK_Alt_R, Key::rightAlt, Modifier::alt},
                                           NamedKey{"Level3Shift", XK_ISO_Level3_Shift, Key::rightAlt, Modifier::alt},
                                           NamedKey{"SuperL", XK_Super_L, Key::leftSuper, Modifier::super},
                                           NamedKey{"SuperR", XK_Super_R, Key::rightSuper, Modifier::super},
                                           NamedKey{"ShiftL", XK_Shift_L, Key::leftShift, Modifier::shift},
                                           NamedKey{"ShiftR", XK_Shift_R, Key::rightShift, Modifier::shift},
                                           NamedKey{"Escape", XK_Escape, Key::escape, {}},
                                           NamedKey{"T", XK_t, Key::t, {}}, NamedKey{"Letter", XK_q, Key::other, {}},
                                           NamedKey{"CapsLock", XK_Caps_Lock, Key::other, {}}),
                         [](const ::testing::TestParamInfo<NamedKey>& info) { return std::string(info.param.name); });

TEST_F(X11KeyEventSourceTest, ModifiersHeldBeforeTheStartCount)
{
    source.stop();
    // Pressed directly, since play() would wait for an event that a stopped source does not send.
    // The press goes unreported, so start() has to find out that Control is held.
    keyboard.press(Key::rightControl);
    ASSERT_TRUE(source.start());
    play(Key::leftAlt, true);
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().modifiers, Modifiers(Modifier::control) | Modifier::alt);
}

TEST_F(X11KeyEventSourceTest, FnIsReportedOnlyWhereTheKeymapHasIt)
{
    // Right Alt is the counterpart: it shows that reportsKey() does not simply answer false before
    // the keymap changes.
    EXPECT_FALSE(source.reportsKey(Key::fn));
    EXPECT_TRUE(source.reportsKey(Key::rightAlt));
    ASSERT_TRUE(keyboard.addKeysym(XTestKeyboard::fnKeysym));
    // The running source follows the new keymap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.reportsKey(Key::fn); }, 3000));
    play(Key::fn, true);
    EXPECT_EQ(events.last().key, Key::fn);
    EXPECT_EQ(events.last().modifiers, Modifiers(Modifier::fn));
    play(Key::fn, false);
}

TEST_F(X11KeyEventSourceTest, SwallowedChordIsKeptFromTheFocusedWindowAndStillReported)
{
    if (!focusWindow()) {
        GTEST_SKIP() << "needs Qt's xcb platform and a focusable window";
    }
    // The third value, true, makes the chord match with modifiers it does not name: Escape is kept
    // back below although Left Shift is down.
    const KeyEventSource::Chord escape{Key::escape, {}, true};
    source.setSwallowed(escape, true);
    play(Key::leftShift, true);
    play(Key::escape, true);
    play(Key::escape, false);
    play(Key::leftShift, false);
    // Index 1, because the press of Left Shift is event 0.
    EXPECT_EQ(events[1].key, Key::escape);
    play(Key::other, true);
    play(Key::other, false);
    ASSERT_TRUE(window.waitForKey(Qt::Key_A));
    EXPECT_EQ(window.keys(), QList<int>({Qt::Key_A}));

    // Taken back while the source runs, so the change must work without a restart.
    source.setSwallowed(escape, false);
    play(Key::escape, true);
    play(Key::escape, false);
    EXPECT_TRUE(window.waitForKey(Qt::Key_Escape));
}

TEST_F(X11KeyEventSourceTest, ExactChordIsKeptAlsoWithCapsLockAndOnlyWithItsModifiers)
{
    if (!focusWindow()) {
        GTEST_SKIP() << "needs Qt's xcb platform and a focusable window";
    }
    // Without the third value the modifiers must match exactly. The side does not matter: the two
    // runs below use opposite Control, Alt and Super keys.
    const KeyEventSource::Chord chord{Key::t, Modifiers(Modifier::control) | Modifier::alt | Modifier::super};
    source.setSwallowed(chord, true);
    // Presses the modifiers in order, taps T and releases them in reverse, so that nothing is
    // still held when the next chord begins.
    const auto chordWith = [&](std::initializer_list<Key> keys) {
        for (Key key : keys) {
            play(key, true);
        }
        play(Key::t, true);
        play(Key::t, false);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) {
            play(*it, false);
        }
    };
    chordWith({Key::leftControl, Key::rightAlt, Key::leftSuper});
    // Caps Lock on: still the same chord.
    playKeysym(XK_Caps_Lock, true);
    playKeysym(XK_Caps_Lock, false);
    // X11 sends Lock as part of a key's modifier state, so an exact match has to leave it out.
    chordWith({Key::rightControl, Key::leftAlt, Key::rightSuper});
    playKeysym(XK_Caps_Lock, true);
    playKeysym(XK_Caps_Lock, false);
    // A marker that does get through, so that the window has seen everything before it.
    play(Key::other, true);
    play(Key::other, false);
    ASSERT_TRUE(window.waitForKey(Qt::Key_A));
    EXPECT_EQ(window.keys(), QList<int>({Qt::Key_A}));

    window.clear();
    // One modifier too many, Shift, and then one too few, no Super: both must reach the window.
    chordWith({Key::leftControl, Key::leftAlt, Key::leftShift, Key::leftSuper});
    EXPECT_TRUE(window.waitForKey(Qt::Key_T));
    // Forgets the T just seen, so that the next wait can only be met by a new one.
    window.clear();
    chordWith({Key::leftControl, Key::leftAlt});
    EXPECT_TRUE(window.waitForKey(Qt::Key_T));
}

TEST_F(X11KeyEventSourceTest, StopLetsEveryChordPassAndStartKeepsThemAgain)
{
    if (!focusWindow()) {
        GTEST_SKIP() << "needs Qt's xcb platform and a focusable window";
    }
    source.setSwallowed({Key::escape, {}, true}, true);
    // The chord is not set again after this, so start() has to bring it back from what the source
    // remembers.
    source.stop();
    keyboard.press(Key::escape);
    keyboard.release(Key::escape);
    ASSERT_TRUE(window.waitForKey(Qt::Key_Escape));
    EXPECT_TRUE(events.isEmpty());

    window.clear();
    ASSERT_TRUE(source.start());
    play(Key::escape, true);
    play(Key::escape, false);
    play(Key::other, true);
    play(Key::other, false);
    ASSERT_TRUE(window.waitForKey(Qt::Key_A));
    EXPECT_EQ(window.keys(), QList<int>({Qt::Key_A}));
}

// A test that turns Caps Lock on leaves it as it found it: otherwise every later test on the display
// types capitals.
TEST(XTestKeyboardX11, PutsTheLockStateBackAsItFoundIt)
{
    XTestKeyboard observer;
    if (!observer.isOpen()) {
        GTEST_SKIP() << "no X11 display with XTest: run inside scripts/test-session";
    }
    // Compared with this value rather than with "off", since the display may already have Caps
    // Lock on.
    const unsigned int before = observer.lockedModifiers();
    {
        XTestKeyboard keyboard;
        keyboard.pressKeysym(XK_Caps_Lock);
        keyboard.releaseKeysym(XK_Caps_Lock);
        // Proves that the lock did change; otherwise the last check would also pass if no key had
        // arrived.
        ASSERT_NE(observer.lockedModifiers(), before) << "Caps Lock toggled";
    }
    EXPECT_EQ(observer.lockedModifiers(), before);
}

// Without a display the source is unavailable, says so once, and does not crash.
class X11KeyEventSourceWithoutDisplayTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(X11KeyEventSourceWithoutDisplayTest, IsUnavailableWithOneLogLine)
{
    const QByteArray saved = qgetenv("DISPLAY");
    // qgetenv() gives an empty value for an unset variable too, so this tells whether to restore
    // or to unset it.
    const bool had = qEnvironmentVariableIsSet("DISPLAY");
    if (GetParam()[0] == '\0') {
        qunsetenv("DISPLAY");
    } else {
        qputenv("DISPLAY", GetParam());
    }
    {
        // The source lives and dies in this block, before DISPLAY is put back.
        const LogCapture logs;
        X11KeyEventSource source;
        EXPECT_FALSE(source.start());
        // The second failure must not add another line to the log.
        EXPECT_FALSE(source.start());
        EXPECT_FALSE(source.isRunning());
        EXPECT_FALSE(source.reportsKey(Key::escape));
        source.setSwallowed({Key::escape, {}, true}, true);
        source.stop();
        EXPECT_EQ(logs.messages(QString::fromLatin1(keysCategory)).size(), 1);
    }
    if (had) {
        qputenv("DISPLAY", saved);
    } else {
        qunsetenv("DISPLAY");
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, X11KeyEventSourceWithoutDisplayTest, ::testing::Values("", ":9876"),
                         [](const auto& info) { return std::string(info.param[0] ? "Unreachable" : "Unset"); });

} // namespace
