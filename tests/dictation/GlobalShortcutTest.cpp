#include "dictation/GlobalShortcut.h"

#include "ShortcutScript.h"

#include "support/FakeKeyEventSource.h"
#include "support/LogCapture.h"
#include "support/VirtualClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using namespace shortcut_script;
using Action = DictationGesture::Action;

// Names each parameterized test after its choice, so a failure shows which shortcut broke.
std::string choiceName(const ::testing::TestParamInfo<ShortcutChoice>& info)
{
    return rawValue(info.param).toStdString();
}

// The shortcut on a fake keyboard in virtual time, with a stand-in for the model.
class ShortcutFixture
{
protected:
    // Does not call start(), so a test can first change the choice or limit what the fake keyboard
    // offers.
    explicit ShortcutFixture(ShortcutChoice choice = ShortcutChoice::controlOption)
    {
        shortcut.setChoice(choice);
        attachModel(shortcut, log);
    }

    // Plays a script; gives, per press, whether the focused window got it.
    QList<bool> play(const Script& script)
    {
        // Only presses add an entry; releases and waits do not. An index therefore counts presses:
        // in press, wait, press, the second press is at index 1.
        QList<bool> delivered;
        for (const Step& step : script) {
            switch (step.kind) {
            case Step::Kind::press:
                delivered.append(keys->press(step.key));
                break;
            case Step::Kind::release:
                keys->release(step.key);
                break;
            case Step::Kind::wait:
                // Timers due within this step fire here, before the next key of the script is
                // played.
                clock->advance(clockSeconds(step.seconds));
                break;
            }
        }
        // The translate call comes from the event loop.
        QCoreApplication::processEvents();
        return delivered;
    }

    // The clock and the keyboard must be declared before the shortcut, which is built from them in
    // declaration order.
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<FakeKeyEventSource> keys = std::make_shared<FakeKeyEventSource>();
    GlobalShortcut shortcut{keys, clock};
    QStringList log;
};

class GlobalShortcutTest : public ShortcutFixture, public ::testing::Test
{
};

class GlobalShortcutChoiceTest : public ShortcutFixture, public ::testing::TestWithParam<ShortcutChoice>
{
protected:
    // GetParam() is static, so it can be used here although the base class it comes from is
    // constructed after ShortcutFixture.
    GlobalShortcutChoiceTest() : ShortcutFixture(GetParam()) {}
    void SetUp() override { ASSERT_TRUE(shortcut.start()); }
    ShortcutChoice choice() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(EveryChoice, GlobalShortcutChoiceTest, ::testing::ValuesIn(allShortcutChoices), choiceName);

// The release at 0.17 s drops the pending start. The 5 s wait would reveal a timer that had
// survived it.
TEST_P(GlobalShortcutChoiceTest, HoldShorterThanTheStartDelaySendsNothing)
{
    play(hold(choice(), 0.17));
    EXPECT_TRUE(log.isEmpty()) << log.join(',').toStdString();
    EXPECT_FALSE(shortcut.isStartPending());
    play({wait(5)});
    EXPECT_TRUE(log.isEmpty()) << log.join(',').toStdString();
}

// Brackets the start delay: still pending at 0.179 s, started by 0.179 + 0.011 = 0.190 s. The
// release then finishes, since a single hold does not latch.
TEST_P(GlobalShortcutChoiceTest, HoldStartsAfterTheDelayAndTheReleaseFinishes)
{
    play(concat({pressShortcut(choice()), {wait(0.179)}}));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(shortcut.isStartPending());
    play({wait(0.011)});
    EXPECT_EQ(log, QStringList({"start"}));
    EXPECT_FALSE(shortcut.isStartPending());
    play(releaseShortcut(choice()));
    EXPECT_EQ(log, QStringList({"start", "finish"}));
}

struct LatchCase
{
    // Seconds from the release of the tap to the second press.
    double gap;
    bool latches;
};

class GlobalShortcutLatchTest : public ShortcutFixture,
                                public ::testing::TestWithParam<std::tuple<ShortcutChoice, LatchCase>>
{
protected:
    GlobalShortcutLatchTest() : ShortcutFixture(std::get<0>(GetParam())) {}
    void SetUp() override { ASSERT_TRUE(shortcut.start()); }
    ShortcutChoice choice() const { return std::get<0>(GetParam()); }
};

// Tap, pause, second press held 0.3 s: within the window the second press latches and its release
// sends nothing, the recording goes on until the next press and release; past it, it is a new hold.
TEST_P(GlobalShortcutLatchTest, SecondPressAfterATapLatchesOnlyWithinTheWindow)
{
    const LatchCase c = std::get<1>(GetParam());
    play(concat({hold(choice(), 0.1), {wait(c.gap)}, hold(choice(), 0.3)}));
    if (!c.latches) {
        // The 0.1 s tap is too short to send anything, so both entries come from the second hold,
        // whose 0.3 s outlasts the start delay.
        EXPECT_EQ(log, QStringList({"start", "finish"}));
        EXPECT_FALSE(shortcut.gesture().latched);
        return;
    }
    EXPECT_EQ(log, QStringList({"start"}));
    EXPECT_TRUE(shortcut.gesture().latched);
    // A latched recording has no key held down, and time alone must not end it.
    play({wait(10)});
    EXPECT_EQ(log, QStringList({"start"}));
    // At 0.05 s this press is shorter than the start delay and still finishes: the delay applies
    // to starting, not to ending a latched recording.
    play(hold(choice(), 0.05));
    EXPECT_EQ(log, QStringList({"start", "finish"}));
}

// A latching press released at once: the start still fires, and the release sends nothing.
TEST_P(GlobalShortcutChoiceTest, QuickDoubleTapStartsHandsFree)
{
    // The second press is released after 0.05 s, with its start still pending. Unlike the release
    // of a single short hold, this one must not drop the start, which fires during the 0.2 s wait.
    play(concat({hold(choice(), 0.05), {wait(0.1)}, hold(choice(), 0.05)}));
    EXPECT_TRUE(log.isEmpty());
    play({wait(0.2)});
    EXPECT_EQ(log, QStringList({"start"}));
    play(concat({{wait(3)}, hold(choice(), 0.05)}));
    EXPECT_EQ(log, QStringList({"start", "finish"}));
}

// The two gaps lie on either side of the window's edge: 0.35 s still latches, 0.36 s no longer
// does. The suffix joins choice and outcome, which keeps the names unique.
INSTANTIATE_TEST_SUITE_P(Gaps, GlobalShortcutLatchTest,
                         ::testing::Combine(::testing::ValuesIn(allShortcutChoices),
                                            ::testing::Values(LatchCase{0.35, true}, LatchCase{0.36, false})),
                         [](const auto& info) {
                             return rawValue(std::get<0>(info.param)).toStdString() +
                                    (std::get<1>(info.param).latches ? "_latches" : "_holds");
                         });

// Normally the next press and release end a latched recording. Another key in between turns that
// press into a combination, so its release is ignored and the latch stays. A later press without
// another key finishes as usual.
TEST_P(GlobalShortcutChoiceTest, WhileLatchedAnotherKeyKeepsTheReleaseFromFinishing)
{
    play(concat({hold(choice(), 0.05), {wait(0.1)}, hold(choice(), 0.3)}));
    ASSERT_EQ(log, QStringList({"start"}));
    ASSERT_TRUE(shortcut.gesture().latched);

    // Pressed for a key combination: the key reaches its window, the recording goes on.
    const QList<bool> delivered =
        play(concat({pressShortcut(choice()), tapKey(Key::other), {wait(0.5)}, releaseShortcut(choice())}));
    // Releases add no entry, so the last one belongs to the other key.
    EXPECT_TRUE(delivered.last());
    EXPECT_EQ(log, QStringList({"start"}));
    EXPECT_TRUE(shortcut.gesture().latched);

    play(hold(choice(), 0.1));
    EXPECT_EQ(log, QStringList({"start", "finish"}));
}

// Escape is withheld from the window and logs a cancel even though no start was sent. The shortcut
// stays held for another second to show that the dropped start does not come back, and afterwards
// Escape is no longer swallowed.
TEST_P(GlobalShortcutChoiceTest, EscapeCancelsAPendingStart)
{
    const QList<bool> delivered =
        play(concat({pressShortcut(choice()), {wait(0.1)}, tapKey(Key::escape), {wait(1)}, releaseShortcut(choice())}));
    EXPECT_FALSE(delivered.last());
    EXPECT_EQ(log, QStringList({"cancel"}));
    EXPECT_FALSE(keys->isSwallowed(GlobalShortcut::cancelChord));
}

TEST_P(GlobalShortcutChoiceTest, EscapeCancelsARunningDictationAndThenPassesAgain)
{
    // A tap and a second press 0.1 s later latch the recording, so Escape is tested with no
    // shortcut key held.
    play(hold(choice(), 0.05));
    play({wait(0.1)});
    play(hold(choice(), 0.3));
    ASSERT_EQ(log, QStringList({"start"}));
    ASSERT_TRUE(shortcut.active());

    EXPECT_EQ(play(tapKey(Key::escape)), QList<bool>({false}));
    EXPECT_EQ(log, QStringList({"start", "cancel"}));
    EXPECT_FALSE(shortcut.gesture().latched);

    // The first Escape ended the dictation, so the second has nothing to cancel: it reaches the
    // window and logs nothing.
    EXPECT_EQ(play(tapKey(Key::escape)), QList<bool>({true}));
    EXPECT_EQ(log, QStringList({"start", "cancel"}));
}

TEST_F(GlobalShortcutTest, EscapePassesWhileIdleAndIsKeptOnlyWhileItCancels)
{
    ASSERT_TRUE(shortcut.start());
    EXPECT_EQ(play(tapKey(Key::escape)), QList<bool>({true}));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(keys->isSwallowed(GlobalShortcut::cancelChord));

    play(pressShortcut(ShortcutChoice::controlOption));
    // Escape is swallowed from the press on, while the start is still pending, and stays so until
    // the release finishes the dictation. Keeping it longer would take the key from other
    // programs.
    EXPECT_TRUE(keys->isSwallowed(GlobalShortcut::cancelChord));
    play({wait(0.2)});
    EXPECT_TRUE(keys->isSwallowed(GlobalShortcut::cancelChord));
    play(releaseShortcut(ShortcutChoice::controlOption));
    EXPECT_EQ(log, QStringList({"start", "finish"}));
    EXPECT_FALSE(keys->isSwallowed(GlobalShortcut::cancelChord));
    EXPECT_EQ(play(tapKey(Key::escape)), QList<bool>({true}));
}

TEST_F(GlobalShortcutTest, ControlAltWithAnotherKeyBeforeTheStartStartsNothing)
{
    ASSERT_TRUE(shortcut.start());
    const QList<bool> delivered = play(concat({pressShortcut(ShortcutChoice::controlOption),
                                               {wait(0.1)},
                                               tapKey(Key::other),
                                               {wait(1)},
                                               releaseShortcut(ShortcutChoice::controlOption),
                                               {wait(1)}}));
    // Two presses for the shortcut and one for the other key, all delivered. The shortcut stays
    // held for a second after the other key, which shows that the start is dropped and not merely
    // postponed.
    EXPECT_EQ(delivered, QList<bool>({true, true, true}));
    EXPECT_TRUE(log.isEmpty()) << log.join(',').toStdString();
}

// Once the start has fired, another key no longer matters to a held shortcut: its release still
// finishes. This differs from the latched case, where such a key keeps the release from finishing.
TEST_F(GlobalShortcutTest, AnotherKeyAfterTheStartLeavesTheDictationRunning)
{
    ASSERT_TRUE(shortcut.start());
    const QList<bool> delivered =
        play(concat({pressShortcut(ShortcutChoice::controlOption), {wait(0.3)}, tapKey(Key::other), {wait(1)}}));
    EXPECT_TRUE(delivered.last());
    EXPECT_EQ(log, QStringList({"start"}));
    play(releaseShortcut(ShortcutChoice::controlOption));
    EXPECT_EQ(log, QStringList({"start", "finish"}));
}

TEST_F(GlobalShortcutTest, TranslateChordCallsTheTranslationOnceAndIsKept)
{
    ASSERT_TRUE(shortcut.start());
    const Script chord{press(Key::leftControl), press(Key::leftAlt),      press(Key::leftSuper),
                       press(Key::t),           release(Key::t),          release(Key::leftSuper),
                       release(Key::leftAlt),   release(Key::leftControl)};
    const QList<bool> delivered = play(chord);
    // Index 3 is the T press, the one withheld from the window. The call is queued, and play()
    // runs the event loop before returning, so the log already holds it.
    EXPECT_FALSE(delivered[3]);
    EXPECT_EQ(log, QStringList({"translate"}));
    // The Control+Alt of the chord started nothing either.
    play({wait(2)});
    EXPECT_EQ(log, QStringList({"translate"}));
    EXPECT_FALSE(shortcut.isStartPending());
}

TEST_F(GlobalShortcutTest, TranslateChordWithShiftPasses)
{
    ASSERT_TRUE(shortcut.start());
    const QList<bool> delivered =
        play({press(Key::leftControl), press(Key::leftAlt), press(Key::rightShift), press(Key::leftSuper),
              press(Key::t), release(Key::t), release(Key::leftSuper), release(Key::rightShift), release(Key::leftAlt),
              release(Key::leftControl), wait(1)});
    // T is the fifth press here. With Shift held the chord does not match, so T goes to the window
    // and no translation is called.
    EXPECT_TRUE(delivered[4]);
    EXPECT_TRUE(log.isEmpty()) << log.join(',').toStdString();
}

TEST_F(GlobalShortcutTest, TranslateChordDuringADictationIsKeptAndIgnored)
{
    shortcut.setChoice(ShortcutChoice::rightOption);
    ASSERT_TRUE(shortcut.start());
    play(concat({pressShortcut(ShortcutChoice::rightOption), {wait(0.2)}}));
    ASSERT_EQ(log, QStringList({"start"}));
    // The right Alt of the running dictation serves as the chord's Alt, so Control, Super and T
    // complete it. T, at index 2, is withheld, but no translation is logged and the dictation goes
    // on until right Alt is released.
    const QList<bool> delivered = play({press(Key::leftControl), press(Key::leftSuper), press(Key::t), release(Key::t),
                                        release(Key::leftSuper), release(Key::leftControl)});
    EXPECT_FALSE(delivered[2]);
    EXPECT_EQ(log, QStringList({"start"}));
    play(releaseShortcut(ShortcutChoice::rightOption));
    EXPECT_EQ(log, QStringList({"start", "finish"}));
}

TEST_F(GlobalShortcutTest, LeftAltAloneDoesNotStartTheRightAltShortcut)
{
    shortcut.setChoice(ShortcutChoice::rightOption);
    ASSERT_TRUE(shortcut.start());
    // A full second is far beyond the start delay, so the empty log means left Alt was not taken
    // for the shortcut, rather than released too early.
    play({press(Key::leftAlt), wait(1), release(Key::leftAlt), wait(1)});
    EXPECT_TRUE(log.isEmpty());
    // Right Alt pressed while left Alt is held still counts.
    play({press(Key::leftAlt), press(Key::rightAlt), wait(0.2), release(Key::rightAlt), release(Key::leftAlt)});
    EXPECT_EQ(log, QStringList({"start", "finish"}));
}

TEST_F(GlobalShortcutTest, ChangingTheChoiceDropsAPendingStart)
{
    ASSERT_TRUE(shortcut.start());
    play(pressShortcut(ShortcutChoice::controlOption));
    ASSERT_TRUE(shortcut.isStartPending());
    // The keys are still down when the choice changes. The gesture must be reset with it, or the
    // old shortcut's start would fire under the new choice during the wait below.
    shortcut.setChoice(ShortcutChoice::fn);
    EXPECT_FALSE(shortcut.isStartPending());
    EXPECT_FALSE(shortcut.gesture().pressed);
    play({wait(1)});
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(keys->isSwallowed(GlobalShortcut::cancelChord));
}

TEST_F(GlobalShortcutTest, StopDropsAPendingStartAndEveryKeptChord)
{
    ASSERT_TRUE(shortcut.start());
    // The translate chord is kept from start() on, whereas the cancel chord is kept only while
    // there is something to cancel. stop() has to give back both, here with a start pending.
    EXPECT_TRUE(keys->isSwallowed(GlobalShortcut::translateChord));
    play(pressShortcut(ShortcutChoice::controlOption));
    shortcut.stop();
    play({wait(1)});
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(keys->isRunning());
    EXPECT_FALSE(keys->isSwallowed(GlobalShortcut::translateChord));
    EXPECT_FALSE(keys->isSwallowed(GlobalShortcut::cancelChord));

    // A later start watches again.
    ASSERT_TRUE(shortcut.start());
    // The first press was never released in this script, yet a new hold gives a complete start and
    // finish, so nothing of the stopped gesture lingers.
    play(hold(ShortcutChoice::controlOption, 0.2));
    EXPECT_EQ(log, QStringList({"start", "finish"}));
}

TEST_F(GlobalShortcutTest, StartAnswersFalseWhenTheKeyboardCannotBeWatched)
{
    // Set before start(), which has to report the failure and leave the keyboard not running.
    keys->available = false;
    EXPECT_FALSE(shortcut.start());
    EXPECT_FALSE(keys->isRunning());
}

TEST_F(GlobalShortcutTest, FnIsUnavailableWhereTheKeyboardDoesNotReportIt)
{
    keys->reportsFn = false;
    shortcut.setChoice(ShortcutChoice::fn);
    // Capturing begins after the choice is set, so the single message counted below comes from the
    // refused start.
    const LogCapture logs;
    EXPECT_FALSE(shortcut.start());
    EXPECT_FALSE(keys->isRunning());
    // A refused start must leave no chord swallowed, or the keys would be lost with nobody
    // handling them.
    EXPECT_FALSE(keys->isSwallowed(GlobalShortcut::translateChord));
    EXPECT_EQ(logs.messages(QStringLiteral("app.quibrel.dictation.shortcut")).size(), 1);

    // The other choices do not need it.
    shortcut.setChoice(ShortcutChoice::rightOption);
    // An earlier refusal does not stick: the same object starts once its choice is supported.
    EXPECT_TRUE(shortcut.start());
}

// What a shortcut picker asks before offering a choice: Fn only where the keyboard reports it.
TEST_F(GlobalShortcutTest, SupportsFnOnlyWhereTheKeyboardReportsIt)
{
    for (const ShortcutChoice choice : allShortcutChoices) {
        EXPECT_TRUE(shortcut.supports(choice)) << rawValue(choice).toStdString();
    }
    // Changed after the shortcut was built and queried, so supports() has to ask the keyboard at
    // each call instead of remembering an answer. It needs no start() either.
    keys->reportsFn = false;
    EXPECT_FALSE(shortcut.supports(ShortcutChoice::fn));
    EXPECT_TRUE(shortcut.supports(ShortcutChoice::controlOption));
    EXPECT_TRUE(shortcut.supports(ShortcutChoice::rightOption));
}

TEST_F(GlobalShortcutTest, DestroyedShortcutNeverStarts)
{
    // Shares the fixture's keyboard and clock. The fixture's own shortcut is never started here,
    // so only this one reacts to the keys.
    auto second = std::make_unique<GlobalShortcut>(keys, clock);
    bool started = false;
    // Any action sets the flag, whatever its kind.
    second->onAction = [&](Action) { started = true; };
    ASSERT_TRUE(second->start());
    play(pressShortcut(ShortcutChoice::controlOption));
    // Destroyed while its start is pending. The shared clock lives on and is advanced past the
    // delay, so a timer left behind would call into a dead object.
    second.reset();
    play({wait(1)});
    EXPECT_FALSE(started);
}

} // namespace
