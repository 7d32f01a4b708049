#include "dictation/GlobalShortcut.h"
#include "platform/linux/X11KeyEventSource.h"

#include "ShortcutScript.h"

#include "support/FakeKeyEventSource.h"
#include "support/FocusedTestWindow.h"
#include "support/VirtualClock.h"
#include "support/XTestKeyboard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace shortcut_script;

// The shortcut on the real keyboard of the test session's display: keys pressed through XTest from
// a second connection, time still virtual (the events carry no time of their own).
class X11ShortcutFixture
{
protected:
    explicit X11ShortcutFixture(ShortcutChoice choice = ShortcutChoice::controlOption)
    {
        shortcut.setChoice(choice);
        attachModel(shortcut, log);
        QObject::connect(source.get(), &KeyEventSource::keyEvent, [this] { ++reported; });
    }

    // Skips the test without a display; `fn` needs the key on the keymap first.
    bool startOnDisplay()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || !keyboard.isOpen()) {
            return false;
        }
        if (shortcut.choice() == ShortcutChoice::fn) {
            keyboard.addKeysym(XTestKeyboard::fnKeysym);
        }
        return shortcut.start();
    }

    bool focusWindow() { return QGuiApplication::platformName() == QLatin1String("xcb") && window.showFocused(); }

    void play(const Script& script)
    {
        for (const Step& step : script) {
            if (step.kind == Step::Kind::wait) {
                clock->advance(clockSeconds(step.seconds));
                continue;
            }
            const int before = reported;
            step.kind == Step::Kind::press ? keyboard.press(step.key) : keyboard.release(step.key);
            ASSERT_TRUE(QTest::qWaitFor([&] { return reported > before; }, 3000)) << "the source reported nothing";
        }
        QCoreApplication::processEvents();
    }

    // A key that reaches the window, so that everything sent before it has been delivered or kept.
    void settleWindow()
    {
        play(tapKey(Key::other));
        ASSERT_TRUE(window.waitForKey(Qt::Key_A));
        ASSERT_EQ(window.keys().last(), Qt::Key_A);
        window.clear();
    }

    XTestKeyboard keyboard;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<X11KeyEventSource> source = std::make_shared<X11KeyEventSource>();
    GlobalShortcut shortcut{source, clock};
    QStringList log;
    int reported = 0;
    FocusedTestWindow window;
};

struct Scenario
{
    const char* name;
    std::function<Script(ShortcutChoice)> script;
};

const Scenario scenarios[] = {
    {"HoldTooShort", [](ShortcutChoice c) { return hold(c, 0.17); }},
    {"Hold", [](ShortcutChoice c) { return hold(c, 0.19); }},
    {"DoubleTapLatches",
     [](ShortcutChoice c) {
         return concat({hold(c, 0.1), {wait(0.35)}, hold(c, 0.3), {wait(1)}, hold(c, 0.05)});
     }},
    {"SecondPressPastTheWindowHolds",
     [](ShortcutChoice c) {
         return concat({hold(c, 0.1), {wait(0.36)}, hold(c, 0.3)});
     }},
    {"LatchedPressWithAnotherKey",
     [](ShortcutChoice c) {
         return concat({hold(c, 0.05),
                        {wait(0.1)},
                        hold(c, 0.3),
                        pressShortcut(c),
                        tapKey(Key::other),
                        releaseShortcut(c),
                        {wait(1)},
                        hold(c, 0.1)});
     }},
    {"AnotherKeyBeforeTheStart",
     [](ShortcutChoice c) {
         return concat({pressShortcut(c), {wait(0.1)}, tapKey(Key::other), {wait(0.3)}, releaseShortcut(c)});
     }},
    {"EscapeWhilePending",
     [](ShortcutChoice c) {
         return concat({pressShortcut(c), {wait(0.1)}, tapKey(Key::escape), releaseShortcut(c)});
     }},
    {"EscapeWhileActive",
     [](ShortcutChoice c) {
         return concat({pressShortcut(c), {wait(0.3)}, tapKey(Key::escape), releaseShortcut(c)});
     }},
    {"LeftAltAlone",
     [](ShortcutChoice) {
         return Script{press(Key::leftAlt), wait(0.3), release(Key::leftAlt)};
     }},
};

class X11GlobalShortcutGestureTest : public X11ShortcutFixture,
                                     public ::testing::TestWithParam<std::tuple<ShortcutChoice, Scenario>>
{
protected:
    X11GlobalShortcutGestureTest() : X11ShortcutFixture(std::get<0>(GetParam())) {}
};

// The same keys on the fake keyboard and on the display give the same reports.
TEST_P(X11GlobalShortcutGestureTest, GivesTheSameGesturesAsTheFakeKeyboard)
{
    const auto& [choice, scenario] = GetParam();
    if (!startOnDisplay()) {
        GTEST_SKIP() << "no X11 display with XTest and XInput 2: run inside scripts/test-session";
    }
    const Script script = scenario.script(choice);

    auto fakeClock = std::make_shared<VirtualClock>();
    auto fakeKeys = std::make_shared<FakeKeyEventSource>();
    GlobalShortcut fake(fakeKeys, fakeClock);
    fake.setChoice(choice);
    QStringList expected;
    attachModel(fake, expected);
    ASSERT_TRUE(fake.start());
    for (const Step& step : script) {
        if (step.kind == Step::Kind::wait) {
            fakeClock->advance(clockSeconds(step.seconds));
        } else if (step.kind == Step::Kind::press) {
            fakeKeys->press(step.key);
        } else {
            fakeKeys->release(step.key);
        }
    }

    play(script);
    EXPECT_EQ(log, expected) << "display: " << log.join(',').toStdString()
                             << " fake: " << expected.join(',').toStdString();
    EXPECT_EQ(shortcut.gesture(), fake.gesture());
    EXPECT_EQ(shortcut.isStartPending(), fake.isStartPending());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, X11GlobalShortcutGestureTest,
                         ::testing::Combine(::testing::ValuesIn(allShortcutChoices), ::testing::ValuesIn(scenarios)),
                         [](const auto& info) {
                             return rawValue(std::get<0>(info.param)).toStdString() + "_" +
                                    std::get<1>(info.param).name;
                         });

class X11GlobalShortcutWindowTest : public X11ShortcutFixture, public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!startOnDisplay()) {
            GTEST_SKIP() << "no X11 display with XTest and XInput 2: run inside scripts/test-session";
        }
        if (!focusWindow()) {
            GTEST_SKIP() << "needs Qt's xcb platform and a focusable window";
        }
    }
};

TEST_F(X11GlobalShortcutWindowTest, ControlAltAReachesTheWindowAndStartsNothing)
{
    play({press(Key::leftControl), press(Key::leftAlt), wait(0.1), press(Key::other), release(Key::other), wait(0.05),
          release(Key::leftAlt), release(Key::leftControl), wait(1)});
    ASSERT_TRUE(window.waitForKey(Qt::Key_A));
    EXPECT_EQ(window.keys(), QList<int>({Qt::Key_A}));
    EXPECT_TRUE(log.isEmpty()) << log.join(',').toStdString();
}

TEST_F(X11GlobalShortcutWindowTest, TranslateChordIsKeptFromTheWindowAndTranslatesOnce)
{
    play({press(Key::leftControl), press(Key::leftAlt), press(Key::leftSuper), press(Key::t), release(Key::t),
          release(Key::leftSuper), release(Key::leftAlt), release(Key::leftControl), wait(1)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.isEmpty(); }, 1000));
    settleWindow();
    EXPECT_EQ(log, QStringList({"translate"}));
}

TEST_F(X11GlobalShortcutWindowTest, TranslateChordWithShiftReachesTheWindow)
{
    play({press(Key::leftControl), press(Key::leftAlt), press(Key::leftShift), press(Key::leftSuper), press(Key::t),
          release(Key::t), release(Key::leftSuper), release(Key::leftShift), release(Key::leftAlt),
          release(Key::leftControl), wait(1)});
    ASSERT_TRUE(window.waitForKey(Qt::Key_T));
    EXPECT_EQ(window.keys(), QList<int>({Qt::Key_T}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty()) << log.join(',').toStdString();
}

TEST_F(X11GlobalShortcutWindowTest, EscapeIsKeptOnlyWhileItCancels)
{
    // Idle: the window gets it.
    play(tapKey(Key::escape));
    ASSERT_TRUE(window.waitForKey(Qt::Key_Escape));
    window.clear();

    // While a start is pending: cancelled, kept.
    play(concat({pressShortcut(ShortcutChoice::controlOption),
                 {wait(0.1)},
                 tapKey(Key::escape),
                 releaseShortcut(ShortcutChoice::controlOption),
                 {wait(1)}}));
    EXPECT_EQ(log, QStringList({"cancel"}));
    settleWindow();

    // While a dictation runs: cancelled, kept.
    play(concat({pressShortcut(ShortcutChoice::controlOption),
                 {wait(0.2)},
                 tapKey(Key::escape),
                 releaseShortcut(ShortcutChoice::controlOption)}));
    EXPECT_EQ(log, QStringList({"cancel", "start", "cancel"}));
    settleWindow();

    // Ended: the window gets it again.
    play(tapKey(Key::escape));
    ASSERT_TRUE(window.waitForKey(Qt::Key_Escape));
    EXPECT_EQ(log, QStringList({"cancel", "start", "cancel"}));
}

class X11GlobalShortcutAvailabilityTest : public X11ShortcutFixture, public ::testing::Test
{
};

// Xvfb's keymap, like most keyboards', has no Fn key: that choice is unavailable, the others are not.
TEST_F(X11GlobalShortcutAvailabilityTest, FnIsUnavailableWithoutTheKeyOnTheKeymap)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !keyboard.isOpen()) {
        GTEST_SKIP() << "no X11 display with XTest: run inside scripts/test-session";
    }
    shortcut.setChoice(ShortcutChoice::fn);
    EXPECT_FALSE(shortcut.start());
    EXPECT_FALSE(source->isRunning());
    shortcut.setChoice(ShortcutChoice::rightOption);
    EXPECT_TRUE(shortcut.start());
}

} // namespace
