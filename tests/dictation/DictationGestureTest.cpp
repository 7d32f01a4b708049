/*
 * Checks the state machine that turns presses and releases of the shortcut into start and finish
 * actions. Each table row gives a complete state, one event with its time, and the state and
 * action that must result. Together the rows cover a hold that finishes on release, a short tap
 * that is remembered, a second press that latches, and a later press whose release ends the
 * latched state. The last test covers the conversion between shortcut choices and their raw
 * strings.
 */
#include "dictation/DictationGesture.h"
#include "dictation/ShortcutChoice.h"

#include <gtest/gtest.h>

namespace {

using Action = DictationGesture::Action;
using std::chrono::milliseconds;

// Times are plain durations from a common zero, so a row can name any moment without a running
// clock.
constexpr Clock::Duration at(int ms)
{
    return milliseconds(ms);
}

// Builds a state in one expression for the table. The arguments follow the order of the fields in
// each row, and an empty lastTapMs leaves lastTap unset, meaning there is no tap to latch on.
DictationGesture gesture(bool pressed, bool latched, int pressedAtMs, std::optional<int> lastTapMs,
                         bool finishOnRelease)
{
    DictationGesture g;
    g.pressed = pressed;
    g.latched = latched;
    g.pressedAt = at(pressedAtMs);
    if (lastTapMs) {
        g.lastTap = at(*lastTapMs);
    }
    g.finishOnRelease = finishOnRelease;
    return g;
}

// The latch window is 350 ms and includes its end: after a tap at 200, a press at 550 latches and
// one at 551 starts a hold. A press at 599 with a tap at 600 lies before the tap and also starts a
// hold, so a negative gap must not count as a short one.
struct Transition
{
    const char* name;
    DictationGesture before;
    // True feeds the event to press(), false to release().
    bool press;
    int nowMs;
    DictationGesture after;
    // Empty when the event must send nothing, as for a repeated press or the release of the
    // latching press.
    std::optional<Action> action;
};

class DictationGestureTransition : public ::testing::TestWithParam<Transition>
{
};

// The tap limit excludes its end: pressed at 100, a release at 279 is 179 ms later and stores a
// tap, while one at 280 makes 180 ms and stores none. Both send finish, so the difference shows
// only in lastTap.
TEST_P(DictationGestureTransition, ChangesStateAndActsAsTheTableSays)
{
    const Transition& t = GetParam();
    DictationGesture g = t.before;
    const auto action = t.press ? g.press(at(t.nowMs)) : g.release(at(t.nowMs));
    EXPECT_EQ(action, t.action);
    // Compares the whole state, so a row also pins what an event must leave alone, such as
    // pressedAt on a release.
    EXPECT_EQ(g, t.after);
}

// gesture(pressed, latched, pressedAt, lastTap, finishOnRelease)
INSTANTIATE_TEST_SUITE_P(
    Table, DictationGestureTransition,
    ::testing::Values(Transition{"PressWhilePressed", gesture(true, false, 100, {}, false), true, 500,
                                 gesture(true, false, 100, {}, false), std::nullopt},
                      Transition{"PressWhileLatchedArmsTheFinish", gesture(false, true, 100, {}, false), true, 900,
                                 gesture(true, true, 900, {}, true), std::nullopt},
                      Transition{"PressRightAfterATapLatches", gesture(false, false, 100, 200, false), true, 400,
                                 gesture(true, true, 400, {}, false), Action::start},
                      Transition{"PressExactlyAtTheLatchWindowLatches", gesture(false, false, 100, 200, false), true,
                                 550, gesture(true, true, 550, {}, false), Action::start},
                      Transition{"PressJustPastTheLatchWindowStartsAHold", gesture(false, false, 100, 200, false), true,
                                 551, gesture(true, false, 551, {}, false), Action::start},
                      Transition{"PressBeforeTheTapTimeStartsAHold", gesture(false, false, 100, 600, false), true, 599,
                                 gesture(true, false, 599, {}, false), Action::start},
                      Transition{"PressWithoutATapStartsAHold", gesture(false, false, 0, {}, false), true, 1000,
                                 gesture(true, false, 1000, {}, false), Action::start},
                      Transition{"ReleaseWhileNotPressed", gesture(false, true, 100, {}, true), false, 500,
                                 gesture(false, true, 100, {}, true), std::nullopt},
                      Transition{"ReleaseOfTheLatchingPressSendsNothing", gesture(true, true, 100, {}, false), false,
                                 150, gesture(false, true, 100, {}, false), std::nullopt},
                      Transition{"ReleaseOfTheArmedPressFinishes", gesture(true, true, 900, {}, true), false, 950,
                                 gesture(false, false, 900, {}, false), Action::finish},
                      Transition{"ShortReleaseIsATap", gesture(true, false, 100, {}, false), false, 279,
                                 gesture(false, false, 100, 279, false), Action::finish},
                      Transition{"ReleaseAtTheTapLimitIsNoTap", gesture(true, false, 100, {}, false), false, 280,
                                 gesture(false, false, 100, {}, false), Action::finish}),
    [](const ::testing::TestParamInfo<Transition>& info) { return std::string(info.param.name); });

TEST(DictationGesture, EmptyGestureHasNothingSet)
{
    const DictationGesture g;
    EXPECT_FALSE(g.pressed);
    EXPECT_FALSE(g.latched);
    // Zero is also a possible time, so pressedAt alone does not tell whether a press is under way;
    // pressed does. lastTap is optional and can be truly absent.
    EXPECT_EQ(g.pressedAt, Clock::Duration::zero());
    EXPECT_FALSE(g.lastTap.has_value());
    EXPECT_FALSE(g.finishOnRelease);
}

TEST(ShortcutChoice, RawValuesInOrderAndBack)
{
    QStringList raw;
    // The loop checks the round trip of each choice and collects the strings, so the comparison
    // after it fixes their order as well as their spelling.
    for (ShortcutChoice choice : allShortcutChoices) {
        raw.append(rawValue(choice));
        EXPECT_EQ(shortcutChoiceFromRawValue(rawValue(choice)), choice);
    }
    EXPECT_EQ(raw, QStringList({"controlOption", "fn", "rightOption"}));
    // Matching is exact: different case or a trailing space gives no choice, and the caller has to
    // supply its own fallback.
    for (const char* other : {"", "ControlOption", "fn ", "leftOption", "globe"}) {
        EXPECT_FALSE(shortcutChoiceFromRawValue(QString::fromLatin1(other)).has_value()) << other;
    }
}

} // namespace
