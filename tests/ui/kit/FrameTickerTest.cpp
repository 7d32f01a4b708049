/*
 * Checks the easing curves, the Animation value computed from them, and the ticker that repaints
 * widgets for as long as something animates or repeats. Time comes from a virtual clock that the
 * tests advance by hand, so frame counts can be predicted from the elapsed milliseconds. Advancing
 * the clock lets frames fall due, while processing events lets the requested repaints reach the
 * widgets; tests that count paints need both, in that order. Several tests also look for sleepers
 * left on the clock, which shows that an idle ticker has no wake-up pending.
 */
#include "support/KitFixture.h"

#include "ui/kit/Animation.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace std::chrono_literals;

TEST(EasingTest, EaseInOutIsSymmetricAndSlowAtTheEnds)
{
    EXPECT_DOUBLE_EQ(ease(Easing::easeInOut, 0.0), 0.0);
    EXPECT_NEAR(ease(Easing::easeInOut, 0.5), 0.5, 1e-6);
    EXPECT_DOUBLE_EQ(ease(Easing::easeInOut, 1.0), 1.0);
    EXPECT_LT(ease(Easing::easeInOut, 0.1), 0.1);
    EXPECT_GT(ease(Easing::easeInOut, 0.9), 0.9);
    EXPECT_NEAR(ease(Easing::easeInOut, 0.25) + ease(Easing::easeInOut, 0.75), 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(ease(Easing::linear, 0.3), 0.3);
}

TEST(EasingTest, EaseOutStartsFastAndSettlesSlowly)
{
    EXPECT_DOUBLE_EQ(ease(Easing::easeOut, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(ease(Easing::easeOut, 1.0), 1.0);
    // A linear curve would give 0.1, 0.5 and 0.9 at these points, so each bound asks for clearly
    // more progress than linear motion.
    EXPECT_GT(ease(Easing::easeOut, 0.1), 0.15);
    EXPECT_GT(ease(Easing::easeOut, 0.5), 0.6);
    EXPECT_GT(ease(Easing::easeOut, 0.9), 0.97);
    double previous = 0.0;
    for (int i = 1; i <= 20; ++i) {
        const double value = ease(Easing::easeOut, i / 20.0);
        // Strictly greater, starting from 0: the curve may neither pause nor step back at any of
        // the twenty samples.
        EXPECT_GT(value, previous);
        previous = value;
    }
}

TEST(AnimationTest, ValueIsAFunctionOfTime)
{
    Animation animation(0.0);
    animation.start(1.0, 10s, 100ms, Easing::linear);
    EXPECT_DOUBLE_EQ(animation.value(10s), 0.0);
    EXPECT_DOUBLE_EQ(animation.value(10s + 25ms), 0.25);
    // Asking again for the same instant gives the same answer, because reading a value does not
    // move the animation on.
    EXPECT_DOUBLE_EQ(animation.value(10s + 25ms), 0.25);
    EXPECT_DOUBLE_EQ(animation.value(11s), 1.0);
    // A new target starts from where the motion is.
    animation.start(0.0, 10s + 50ms, 100ms, Easing::linear);
    // At 50 ms the first motion was halfway, so the second starts from 0.5, even though a later
    // instant had already been read as 1.0. Halfway through its own 100 ms it has covered half of
    // that distance and stands at 0.25.
    EXPECT_DOUBLE_EQ(animation.value(10s + 50ms), 0.5);
    EXPECT_DOUBLE_EQ(animation.value(10s + 100ms), 0.25);
}

// Counts the paints it receives.
class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

class FrameTickerTest : public KitFixture
{
protected:
    // Moves virtual time on in 1 ms steps, letting each repaint happen.
    void run(std::chrono::milliseconds span)
    {
        // Qt merges several update requests into one paint when no events run between them, so a
        // single large step would undercount the repaints.
        for (auto passed = 0ms; passed < span; passed += 1ms) {
            clock->advance(1ms);
            QCoreApplication::processEvents();
        }
    }

    void showSettled(PaintCounter& widget)
    {
        widget.resize(40, 40);
        widget.show();
        QCoreApplication::processEvents();
        // Showing a widget paints it too; the reset leaves only later paints in the count.
        widget.paints = 0;
    }
};

TEST_F(FrameTickerTest, RunsCappedFramesWhileSomethingAnimatesThenStops)
{
    QWidget widget;
    Animation animation;
    environment.animate(&widget, animation, 1.0, 160ms, Easing::easeInOut);
    EXPECT_TRUE(environment.ticker().isRunning());
    EXPECT_DOUBLE_EQ(animation.value(environment.now()), 0.0);

    for (int i = 0; i < 60; ++i) {
        clock->advance(5ms);
    }
    // 300 ms at no more than 60 frames a second, and none once the 160 ms motion is over.
    EXPECT_FALSE(environment.ticker().isRunning());
    // At 60 frames a second a frame lasts about 16.7 ms, so 160 ms holds about 9.6 of them; the
    // bounds leave room for the first and last frame.
    EXPECT_GE(environment.ticker().frames(), 9u);
    EXPECT_LE(environment.ticker().frames(), 11u);
    EXPECT_DOUBLE_EQ(animation.value(environment.now()), 1.0);
    EXPECT_EQ(clock->pendingSleepers(), 0);

    const quint64 frames = environment.ticker().frames();
    clock->advance(1s);
    EXPECT_EQ(environment.ticker().frames(), frames);
}

TEST_F(FrameTickerTest, ReduceMotionMakesAnimationsInstant)
{
    // Set before animate, which then lands on the target at once and never starts the ticker.
    source->setReduceMotion(true);
    QWidget widget;
    Animation animation;
    environment.animate(&widget, animation, 1.0, 160ms, Easing::easeInOut);
    EXPECT_FALSE(environment.ticker().isRunning());
    EXPECT_DOUBLE_EQ(animation.value(environment.now()), 1.0);
    EXPECT_EQ(clock->pendingSleepers(), 0);
}

TEST_F(FrameTickerTest, AWidgetDestroyedMidAnimationEndsTheFrames)
{
    Animation animation;
    {
        QWidget widget;
        // The motion lasts 10 s and only 40 ms pass below, so the ticker can stop only because the
        // widget is gone. The animation is declared outside the block and outlives it.
        environment.animate(&widget, animation, 1.0, 10s, Easing::linear);
    }
    clock->advance(20ms);
    clock->advance(20ms);
    EXPECT_FALSE(environment.ticker().isRunning());
}

TEST_F(FrameTickerTest, ARepeatingClientIsRepaintedAtItsOwnRateUntilStopped)
{
    PaintCounter widget;
    showSettled(widget);
    FrameTicker& ticker = environment.ticker();
    ticker.run(&widget, std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(1.0 / 24)));
    QCoreApplication::processEvents();
    widget.paints = 0;
    EXPECT_TRUE(ticker.isRunning(&widget));

    run(1000ms);
    // 1000 ms at 24 frames a second puts the 24th frame right at the end of the span, so 23 is
    // accepted as well.
    EXPECT_GE(widget.paints, 23);
    EXPECT_LE(widget.paints, 24);
    run(1000ms);
    // The count is not reset between the two spans, so these bounds cover both seconds together.
    EXPECT_GE(widget.paints, 47);
    EXPECT_LE(widget.paints, 48);

    ticker.stop(&widget);
    EXPECT_FALSE(ticker.isRunning(&widget));
    EXPECT_FALSE(ticker.isRunning());
    EXPECT_EQ(clock->pendingSleepers(), 0);
    widget.paints = 0;
    run(1000ms);
    EXPECT_EQ(widget.paints, 0);
}

TEST_F(FrameTickerTest, RepeatingAndAnimatedClientsKeepTheirOwnRates)
{
    PaintCounter slow;
    PaintCounter fast;
    showSettled(slow);
    showSettled(fast);
    FrameTicker& ticker = environment.ticker();
    ticker.run(&slow, 100ms);
    // Ends halfway between two of the slow client's 100 ms frames, so the animation starts off
    // their beat.
    run(150ms);
    slow.paints = 0;
    fast.paints = 0;
    // A 60 fps animation starting between two of the slow client's frames is not held back by them.
    Animation animation;
    environment.animate(&fast, animation, 1.0, 500ms, Easing::easeOut);
    run(500ms);
    EXPECT_GE(fast.paints, 28);
    EXPECT_LE(fast.paints, 31);
    // Five 100 ms frames fit into the 500 ms span, and one may fall outside its edges.
    EXPECT_GE(slow.paints, 4);
    EXPECT_LE(slow.paints, 5);

    // The animation ends with one frame past its deadline; the repeating client carries on alone.
    run(100ms);
    fast.paints = 0;
    slow.paints = 0;
    run(1000ms);
    EXPECT_EQ(fast.paints, 0);
    EXPECT_EQ(slow.paints, 10);
    // Stopping a widget that only animates leaves the repeating client alone.
    ticker.stop(&fast);
    EXPECT_TRUE(ticker.isRunning(&slow));
}

TEST_F(FrameTickerTest, ADestroyedRepeatingClientEndsTheFrames)
{
    {
        PaintCounter widget;
        environment.ticker().run(&widget, 50ms);
        // Long enough for two 50 ms frames, so the client is already repeating when it is
        // destroyed.
        run(120ms);
    }
    run(120ms);
    EXPECT_FALSE(environment.ticker().isRunning());
    EXPECT_EQ(clock->pendingSleepers(), 0);
}

// Without a clock no environment is made, and without an installed one a widget asking for it
// fails at once instead of animating on the system clock.
TEST(KitEnvironmentClock, NoEnvironmentRunsOnAClockNobodyChose)
{
    EXPECT_THROW(KitEnvironment(std::make_shared<FixedAppearanceSource>(), nullptr), std::invalid_argument);
    // Relies on no environment being installed when the test begins, and the last check relies on
    // the inner one withdrawing itself at the end of its block.
    EXPECT_THROW(KitEnvironment::current(), std::logic_error);
    {
        KitEnvironment environment(std::make_shared<FixedAppearanceSource>(), std::make_shared<VirtualClock>());
        environment.install();
        EXPECT_EQ(&KitEnvironment::current(), &environment);
    }
    EXPECT_THROW(KitEnvironment::current(), std::logic_error);
}

} // namespace
