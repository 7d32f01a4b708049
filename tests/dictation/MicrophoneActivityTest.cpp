/*
 * Checks the rules that turn readings of average and peak power into a level, moving bars and a
 * speech flag, with one update() per meter tick. The state lives in the activity value itself, so
 * a test builds its own and the order of updates decides the result. Loud ticks start speech, soft
 * ones are held for a while, and quiet ones let the level fall until the value equals silent()
 * again.
 */
#include "dictation/MicrophoneActivity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Readings well above the -52 that speech needs to start, for tests that just want speech to be
// going on.
constexpr double loudAverage = -20;
constexpr double loudPeak = -6;

// Three ticks bring the level to about 0.950, since each closes 68 percent of the gap to a target
// of 0.9824. One tick gives 0.668.
MicrophoneActivity speaking(int loudTicks = 3)
{
    MicrophoneActivity activity;
    for (int i = 0; i < loudTicks; ++i) {
        activity.update(loudAverage, loudPeak);
    }
    return activity;
}

TEST(MicrophoneActivity, SilentIsAllZero)
{
    const MicrophoneActivity silent = MicrophoneActivity::silent();
    EXPECT_EQ(silent.level, 0);
    EXPECT_EQ(silent.bars.size(), 11u);
    for (double bar : silent.bars) {
        EXPECT_EQ(bar, 0);
    }
    EXPECT_FALSE(silent.audible);
    EXPECT_EQ(silent.quietFrames, 0);
    EXPECT_EQ(silent.phase, 0);
}

// Values worked out by hand from the meter's rules: loud speech from silence, two ticks.
TEST(MicrophoneActivity, LoudSpeechRisesAndAnimatesTheBars)
{
    MicrophoneActivity activity;
    activity.update(loudAverage, loudPeak);
    EXPECT_TRUE(activity.audible);
    // 0.68 x 0.9824 = 0.668032: starting from 0, the level covers 68 percent of the way to its
    // target.
    EXPECT_DOUBLE_EQ(activity.level, 0.668032);
    EXPECT_DOUBLE_EQ(activity.phase, 1.0 / 30);
    const double first[] = {0.356773855443, 0.4208836718,   0.130459851811, 0.426557154347,
                            0.411007599475, 0.304996584964, 0.453908282488, 0.21527558399,
                            0.396701778007, 0.403229895899, 0.092194796352};
    for (int i = 0; i < MicrophoneActivity::barCount; ++i) {
        EXPECT_NEAR(activity.bars[i], first[i], 1e-11) << "bar " << i;
    }

    activity.update(loudAverage, loudPeak);
    // The gap shrinks to 0.32 of itself again: 0.9824 x (1 - 0.32 x 0.32) = 0.88180224.
    EXPECT_DOUBLE_EQ(activity.level, 0.88180224);
    EXPECT_DOUBLE_EQ(activity.phase, 2.0 / 30);
    const double second[] = {0.552432881389, 0.439363818007, 0.206702386961, 0.638703710918,
                             0.467325028889, 0.392805185361, 0.567188851496, 0.300639461607,
                             0.573460566962, 0.419481893276, 0.142487182517};
    for (int i = 0; i < MicrophoneActivity::barCount; ++i) {
        EXPECT_NEAR(activity.bars[i], second[i], 1e-11) << "bar " << i;
        EXPECT_LE(activity.bars[i], activity.level);
    }
}

TEST(MicrophoneActivity, FullScaleSpeechSettlesAtTheTopOfTheRange)
{
    MicrophoneActivity activity;
    // With 0.32 of the gap left after each tick, twenty already bring it under 1e-9, so sixty are
    // ample.
    for (int i = 0; i < 60; ++i) {
        activity.update(0, 0);
    }
    EXPECT_NEAR(activity.level, 1.0, 1e-9);
    // Louder than full scale is full scale.
    activity.update(12, 20);
    EXPECT_NEAR(activity.level, 1.0, 1e-9);
}

// Silence in every form the meter may report it.
class MicrophoneActivitySilence : public ::testing::TestWithParam<double>
{
};

TEST_P(MicrophoneActivitySilence, FallsBy28PercentPerTickThenSnapsToZero)
{
    MicrophoneActivity activity = speaking();
    activity.audible = false; // past the hold-over
    const double start = activity.level;
    ASSERT_GT(start, 0.9);

    // From a start near 0.950 the count comes to 15: after 14 ticks about 0.0096 is left, and the
    // 15th would give 0.0069.
    int ticks = 0;
    double expected = start;
    while (activity.level > 0) {
        // This follows the decay without the snap to zero, so it is compared only down to 0.008.
        // On the last tick the meter reads 0 while this value is still above it.
        expected *= 0.72;
        activity.update(GetParam(), GetParam());
        ++ticks;
        if (expected >= 0.008) {
            ASSERT_NEAR(activity.level, expected, 1e-12) << "tick " << ticks;
            ASSERT_GT(activity.phase, 0);
        }
        // Bounds the loop in case the level does not reach zero.
        ASSERT_LT(ticks, 100);
    }
    // 0.72^n of the start drops under 0.008 on this tick, and the meter snaps to silence.
    EXPECT_EQ(ticks, static_cast<int>(std::ceil(std::log(0.008 / start) / std::log(0.72))));
    // Equality with silent() means that the bars, the phase and the quiet count are cleared too,
    // not just the level.
    EXPECT_EQ(activity, MicrophoneActivity::silent());
}

INSTANTIATE_TEST_SUITE_P(Levels, MicrophoneActivitySilence,
                         ::testing::Values(-160.0, -200.0, -std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::quiet_NaN()));

TEST(MicrophoneActivity, NotFinitePeakFollowsTheAverage)
{
    MicrophoneActivity withNaN = speaking(1);
    MicrophoneActivity withAverage = speaking(1);
    // NaN equals nothing, not even itself, so one that leaked into a compared value would make the
    // check below fail.
    withNaN.update(-30, std::numeric_limits<double>::quiet_NaN());
    withAverage.update(-30, -30);
    EXPECT_EQ(withNaN, withAverage);
}

TEST(MicrophoneActivity, SoftSpeechIsHeldForSevenQuietTicks)
{
    MicrophoneActivity activity = speaking();
    // e = -53: under the speech threshold, above the drop-out one, average above -60.
    for (int tick = 1; tick <= 7; ++tick) {
        activity.update(-53, -53);
        EXPECT_TRUE(activity.audible) << "quiet tick " << tick;
        EXPECT_EQ(activity.quietFrames, tick);
        EXPECT_GT(activity.level, 0.5) << "held speech keeps its target";
    }
    // The eighth quiet tick in a row is one more than the hold allows.
    activity.update(-53, -53);
    EXPECT_FALSE(activity.audible);
    EXPECT_EQ(activity.quietFrames, 8);
    // Not speaking any more: the count stays where it ended.
    activity.update(-53, -53);
    EXPECT_EQ(activity.quietFrames, 8);
}

TEST(MicrophoneActivity, ALoudTickRestartsTheQuietCount)
{
    MicrophoneActivity activity = speaking();
    for (int tick = 0; tick < 5; ++tick) {
        activity.update(-53, -53);
    }
    ASSERT_EQ(activity.quietFrames, 5);
    activity.update(loudAverage, loudPeak);
    EXPECT_EQ(activity.quietFrames, 0);
    // Without the loud tick, 5 + 7 quiet ones would have ended speech at the eighth. Counted from
    // 0 again, seven are still within the hold.
    for (int tick = 0; tick < 7; ++tick) {
        activity.update(-53, -53);
    }
    EXPECT_TRUE(activity.audible);
}

struct Dropout
{
    const char* name;
    double average;
    double peak;
};

class MicrophoneActivityDropout : public ::testing::TestWithParam<Dropout>
{
};

TEST_P(MicrophoneActivityDropout, EndsSpeechOnTheFirstQuietTick)
{
    MicrophoneActivity activity = speaking();
    const double before = activity.level;
    // Unlike the soft -53, these readings skip the hold. A mix under -58, or an average of -60
    // even with a peak of -40, ends speech at once, and the level falls from about 0.950 to 0.684.
    activity.update(GetParam().average, GetParam().peak);
    EXPECT_FALSE(activity.audible);
    EXPECT_EQ(activity.quietFrames, 1);
    EXPECT_NEAR(activity.level, before * 0.72, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, MicrophoneActivityDropout,
                         ::testing::Values(Dropout{"MixUnderMinus58", -59, -59}, Dropout{"AverageAtMinus60", -60, -40},
                                           Dropout{"AverageSilent", -160, -160}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MicrophoneActivity, QuietSoundNeverStartsSpeech)
{
    MicrophoneActivity activity;
    // Average above -60 but the mix under -52: background noise.
    for (int tick = 0; tick < 10; ++tick) {
        // The louder peak does not lift the mix to the threshold, so speech does not start, and
        // without speech the level, bars and phase stay at zero.
        activity.update(-55, -45);
    }
    EXPECT_EQ(activity, MicrophoneActivity::silent());
}

} // namespace
