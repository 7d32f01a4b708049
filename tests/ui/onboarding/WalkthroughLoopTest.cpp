/*
 * Checks the looping demonstration as pure functions of time, with no widget and no waiting.
 * phase() folds elapsed seconds into one 5.6 s loop, frame() turns a phase into the switch,
 * pointer and press to draw, and a WalkthroughLoop object adds the start time and the states that
 * restart or stop the loop. Times are passed in by the caller, so the tests can also ask for
 * moments before the start.
 */
#include "ui/onboarding/WalkthroughLoop.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Frame = WalkthroughLoop::Frame;

struct LoopCase
{
    double p;
    bool switchOn;
    bool pointerShown;
    bool pressed;
    QPointF pointer;
};

void PrintTo(const LoopCase& c, std::ostream* out)
{
    *out << "p " << c.p;
}

class WalkthroughLoopTest : public ::testing::TestWithParam<LoopCase>
{
};

TEST_P(WalkthroughLoopTest, SwitchPointerAndPressFollowThePhase)
{
    const LoopCase& c = GetParam();
    const Frame frame = WalkthroughLoop::frame(c.p);
    EXPECT_EQ(frame.switchOn, c.switchOn);
    EXPECT_EQ(frame.pointerOpacity, c.pointerShown ? 1 : 0);
    EXPECT_EQ(frame.pressed, c.pressed);
    // Ring and arrow have no columns of their own in the table, because their values follow from
    // pressed alone.
    EXPECT_EQ(frame.ringDiameter, c.pressed ? 38 : 24);
    EXPECT_EQ(frame.ringOpacity, c.pressed ? 0.5 : 0);
    EXPECT_EQ(frame.arrowScale, c.pressed ? 0.9 : 1);
    EXPECT_NEAR(frame.pointer.x(), c.pointer.x(), 1e-9);
    EXPECT_NEAR(frame.pointer.y(), c.pointer.y(), 1e-9);
}

const QPointF start(574, 215.6);
const QPointF rest(665, 106.6);
// Halfway in time the smoothstep is halfway on its way too.
const QPointF halfway(574 + 91 * 0.5, 215.6 - 109 * 0.5);
// A quarter of the time covers 0.15625 of the way.
const QPointF quarter(574 + 91 * 0.15625, 215.6 - 109 * 0.15625);

INSTANTIATE_TEST_SUITE_P(
    Phases, WalkthroughLoopTest,
    ::testing::Values(LoopCase{0, false, false, false, start}, LoopCase{0.29, false, false, false, start},
                      LoopCase{0.3, false, true, false, start}, LoopCase{0.65, false, true, false, start},
                      LoopCase{0.65 + 1.1 / 4, false, true, false, quarter}, LoopCase{1.2, false, true, false, halfway},
                      LoopCase{1.75, false, true, false, rest}, LoopCase{2.09, false, true, false, rest},
                      LoopCase{2.1, false, true, true, rest}, LoopCase{2.19, false, true, true, rest},
                      LoopCase{2.2, true, true, true, rest}, LoopCase{2.34, true, true, true, rest},
                      LoopCase{2.35, true, true, false, rest}, LoopCase{3.0, true, true, false, rest},
                      LoopCase{5.09, true, true, false, rest}, LoopCase{5.1, false, false, false, rest},
                      LoopCase{5.59, false, false, false, rest},
                      // The clock set back before the loop's start: hidden at the start, switch off.
                      LoopCase{-0.2, false, false, false, start}, LoopCase{-3.0, false, false, false, start}));

// The remainder takes the sign of the input: 7.8 becomes 2.2, but -7.6 becomes -2.0, not 3.6. A
// time before the start therefore stays negative and draws the hidden start instead of some frame
// from the middle of the loop.
TEST(WalkthroughPhaseTest, WrapsEvery5Point6SecondsKeepingTheSign)
{
    EXPECT_NEAR(WalkthroughLoop::phase(1.0), 1.0, 1e-12);
    EXPECT_NEAR(WalkthroughLoop::phase(5.6 + 2.2), 2.2, 1e-9);
    EXPECT_NEAR(WalkthroughLoop::phase(3 * 5.6 + 0.1), 0.1, 1e-9);
    EXPECT_NEAR(WalkthroughLoop::phase(-1.0), -1.0, 1e-12);
    EXPECT_NEAR(WalkthroughLoop::phase(-5.6 - 2.0), -2.0, 1e-9);
}

// An uptime well after the machine started.
constexpr Clock::Duration t0 = std::chrono::hours(2);

TEST(WalkthroughLoopRuleTest, RunsFromItsStartAndShowsTheStartForATimeBeforeIt)
{
    const WalkthroughLoop loop(false, false, t0);
    EXPECT_TRUE(loop.moves(false));
    EXPECT_EQ(loop.frameAt(t0, false).pointerOpacity, 0);
    EXPECT_EQ(loop.frameAt(t0 + 3s, false).pointer, WalkthroughLoop::pointerRest);
    EXPECT_TRUE(loop.frameAt(t0 + 3s, false).switchOn);
    // Another loop later, the same phase.
    EXPECT_TRUE(loop.frameAt(t0 + 8600ms, false).switchOn);

    // The clock set back before the start hides the pointer at its start, the switch off.
    const Frame before = loop.frameAt(t0 - 1500ms, false);
    EXPECT_EQ(before.pointerOpacity, 0);
    EXPECT_FALSE(before.switchOn);
    EXPECT_EQ(before.pointer, WalkthroughLoop::pointerStart);
}

// The setters return whether the value changed, and only a change moves the loop's start to the
// time passed in. At t0 + 3 s an untouched loop shows the pointer, while a restarted one is at
// phase 0 and hides it, so the pointer's opacity tells the two apart.
TEST(WalkthroughLoopRuleTest, ThePaneOrTheGrantChangingRestartsTheLoopAndTheSameOnesDoNot)
{
    WalkthroughLoop loop(false, false, t0);
    EXPECT_FALSE(loop.setMicrophone(false, t0 + 3s));
    EXPECT_FALSE(loop.setGranted(false, t0 + 3s));
    EXPECT_EQ(loop.frameAt(t0 + 3s, false).pointerOpacity, 1) << "the loop went on";

    EXPECT_TRUE(loop.setMicrophone(true, t0 + 3s));
    EXPECT_TRUE(loop.microphone());
    EXPECT_EQ(loop.frameAt(t0 + 3s, false).pointerOpacity, 0);
    // Taken 10 ms either side of the pointer's appearance at 0.3 s, counted from the restart and
    // not from t0.
    EXPECT_EQ(loop.frameAt(t0 + 3290ms, false).pointerOpacity, 0);
    EXPECT_EQ(loop.frameAt(t0 + 3310ms, false).pointerOpacity, 1);
    EXPECT_EQ(loop.frameAt(t0 + 3310ms, false).pointer, WalkthroughLoop::pointerStart);

    EXPECT_TRUE(loop.setGranted(true, t0 + 4s));
    EXPECT_TRUE(loop.granted());
    EXPECT_FALSE(loop.moves(false));
    // Taking the grant back starts a new loop at t0 + 5 s. Had the earlier start at t0 + 3 s been
    // kept, the phase would be 2.0 and the pointer visible.
    EXPECT_TRUE(loop.setGranted(false, t0 + 5s));
    EXPECT_EQ(loop.frameAt(t0 + 5s, false).pointerOpacity, 0);
    EXPECT_EQ(loop.frameAt(t0 + 8s, false).pointer, WalkthroughLoop::pointerRest);
}

TEST(WalkthroughLoopRuleTest, GrantedStandsOnAndReduceMotionStandsStillAtTheStart)
{
    const WalkthroughLoop granted(true, true, t0);
    for (const bool reduceMotion : {false, true}) {
        // At 1 s and 3 s a running loop would show the pointer, so these times prove that the
        // frame stands still and does not merely happen to match the loop's first one.
        for (const Clock::Duration at : {t0, t0 + 1s, t0 + 3s}) {
            const Frame frame = granted.frameAt(at, reduceMotion);
            EXPECT_TRUE(frame.switchOn);
            EXPECT_EQ(frame.pointerOpacity, 0);
            EXPECT_FALSE(frame.pressed);
        }
    }

    const WalkthroughLoop waiting(false, false, t0);
    EXPECT_FALSE(waiting.moves(true));
    for (const Clock::Duration at : {t0, t0 + 1s, t0 + 3s}) {
        const Frame frame = waiting.frameAt(at, true);
        EXPECT_FALSE(frame.switchOn);
        EXPECT_EQ(frame.pointerOpacity, 0);
        EXPECT_EQ(frame.ringOpacity, 0);
    }
}

} // namespace
