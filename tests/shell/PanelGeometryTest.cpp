/*
 * Pins the exact pixel results of the geometry behind the dictation bar and the subtitle panel,
 * without creating a window. Parameterised suites run one assertion over a table of cases, while
 * plain tests check relations between results, fixed strings and the text form of a saved frame.
 * Screens are passed in as plain rectangles, so offset, narrow, side-by-side and absent screens
 * are only different values. Cases share no state and can run in any order.
 */
#include "shell/PanelGeometry.h"

#include <gtest/gtest.h>

using namespace PanelGeometry;

struct BarCase
{
    DictationPhase phase;
    bool collapsed;
    QSize size;
};

class BarSize : public ::testing::TestWithParam<BarCase>
{
};

TEST_P(BarSize, FollowsThePhaseUnlessCollapsed)
{
    EXPECT_EQ(barSize(GetParam().phase, GetParam().collapsed), GetParam().size);
}

// Collapsed overrides the phase: idle and delivered both shrink to 56 x 20, though open they are
// 252 x 44. Among the open sizes only the width follows the phase; the height stays 44.
INSTANTIATE_TEST_SUITE_P(Phases, BarSize,
                         ::testing::Values(BarCase{DictationPhase::idle, true, {56, 20}},
                                           BarCase{DictationPhase::delivered, true, {56, 20}},
                                           BarCase{DictationPhase::idle, false, {252, 44}},
                                           BarCase{DictationPhase::preparing, false, {292, 44}},
                                           BarCase{DictationPhase::listening, false, {292, 44}},
                                           BarCase{DictationPhase::processing, false, {194, 44}},
                                           BarCase{DictationPhase::delivered, false, {252, 44}},
                                           BarCase{DictationPhase::needsPaste, false, {360, 44}},
                                           BarCase{DictationPhase::failed, false, {360, 44}}));

// A bar that grows keeps its centre; its lower edge stays 22 px above the available area's.
TEST(BarFrame, IsCentredTwentyTwoAboveTheBottomOfTheAvailableArea)
{
    // The origin away from zero exposes arithmetic that uses only the area's size: centring 194 in
    // 1920 leaves 863 on each side, which must become x = 2143 here.
    const QRect available(1280, 24, 1920, 1000); // a second screen, under a top panel
    const QRect processing = barFrame(available, barSize(DictationPhase::processing, false));
    const QRect needsPaste = barFrame(available, barSize(DictationPhase::needsPaste, false));
    EXPECT_EQ(processing, QRect(1280 + 863, 24 + 1000 - 22 - 44, 194, 44));
    // Both widths are even, so whole-pixel centring agrees: the bars span 2143 to 2336 and 2060 to
    // 2419, and both centres come out at 2239. An odd width could round one pixel away.
    EXPECT_EQ(processing.center().x(), needsPaste.center().x());
    // QRect::bottom() is top + height - 1, giving 1023 and 1001 here. The missing pixel is on both
    // sides of the subtraction, so the result is the true gap of 22.
    EXPECT_EQ(available.bottom() - needsPaste.bottom(), 22);
}

struct DefaultFrameCase
{
    // Becomes the suffix of the generated test name, so it must be unique in its table and hold
    // only letters, digits and underscores.
    const char* name;
    SubtitleLayout layout;
    std::optional<QRect> available;
    QRect frame;
};

class DefaultSubtitleFrame : public ::testing::TestWithParam<DefaultFrameCase>
{
};

TEST_P(DefaultSubtitleFrame, IsCentredSeventyAboveTheBottom)
{
    EXPECT_EQ(defaultSubtitleFrame(GetParam().layout, GetParam().available), GetParam().frame);
}

// On the 1280 x 1000 screen, x is (1280 - 560) / 2 = 360 and y is 1000 - 70 - 300 = 630; the
// taller mini player starts higher, at 1000 - 70 - 460 = 470.
INSTANTIATE_TEST_SUITE_P(
    Screens, DefaultSubtitleFrame,
    ::testing::Values(
        DefaultFrameCase{"subtitles", SubtitleLayout::subtitles, QRect(0, 0, 1280, 1000), {360, 630, 560, 300}},
        DefaultFrameCase{"miniPlayer", SubtitleLayout::miniPlayer, QRect(0, 0, 1280, 1000), {360, 470, 560, 460}},
        // A narrow screen gives its width less 40.
        DefaultFrameCase{"narrow", SubtitleLayout::subtitles, QRect(0, 0, 500, 900), {20, 530, 460, 300}},
        // No screen: a 1200 x 800 area at the origin stands in.
        DefaultFrameCase{"noScreen", SubtitleLayout::subtitles, std::nullopt, {320, 430, 560, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SubtitleLayouts, HaveTheirTitlesMinimumSizesAndKeys)
{
    EXPECT_EQ(title(SubtitleLayout::subtitles), QStringLiteral("Floating subtitles"));
    EXPECT_EQ(title(SubtitleLayout::miniPlayer), QStringLiteral("Mini player"));
    EXPECT_EQ(minimumSize(SubtitleLayout::subtitles), QSize(360, 200));
    EXPECT_EQ(minimumSize(SubtitleLayout::miniPlayer), QSize(360, 300));
    // The keys must differ, or a frame stored for one layout would replace the other's.
    EXPECT_EQ(frameKey(SubtitleLayout::subtitles), QStringLiteral("Quibrel.Subtitles.UserFrame"));
    EXPECT_EQ(frameKey(SubtitleLayout::miniPlayer), QStringLiteral("Quibrel.MiniPlayer.UserFrame"));
}

struct AreaCase
{
    const char* name;
    QRect frame;
    QPoint pointer;
    // Decides whether the pointer counts: without a drag, the area is chosen by overlap with the
    // frame alone.
    bool dragging;
    // Index into the test's list of areas: 0 is the left screen, 1 the right.
    int expected;
};

class SubtitleArea : public ::testing::TestWithParam<AreaCase>
{
};

// Two screens side by side, the left one with a panel at the top.
TEST_P(SubtitleArea, IsTheScreenUnderTheDragOrTheOneSharingTheMost)
{
    const QList<QRect> areas{QRect(0, 30, 1000, 770), QRect(1000, 0, 1000, 800)};
    const auto area = subtitleArea(areas, GetParam().frame, GetParam().pointer, GetParam().dragging);
    // Stops the test here if no area came back, since the next line dereferences the optional.
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(*area, areas[GetParam().expected]);
}

// The frame at x = 900 has 100 px of its width on the left screen and 300 on the right, so the
// right one wins until a drag puts the pointer on the left. A drag outside both areas falls back
// to overlap. At x = 800 each side holds 200 px, and the earlier area wins the tie.
INSTANTIATE_TEST_SUITE_P(Screens, SubtitleArea,
                         ::testing::Values(AreaCase{"mostlyRight", {900, 100, 400, 300}, {10, 10}, false, 1},
                                           AreaCase{"dragOnLeft", {900, 100, 400, 300}, {500, 400}, true, 0},
                                           AreaCase{"dragOffScreens", {100, 100, 400, 300}, {5000, 5000}, true, 0},
                                           AreaCase{"tieGoesToTheFirst", {800, 100, 400, 300}, {10, 10}, false, 0},
                                           AreaCase{
                                               "noOverlapGivesTheFirst", {5000, 5000, 400, 300}, {10, 10}, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Shares its suite name with the parameterised tests without a clash, because those are registered
// under the "Screens/" prefix.
TEST(SubtitleArea, IsNoneWithoutScreens)
{
    EXPECT_FALSE(subtitleArea({}, QRect(0, 0, 10, 10), QPoint(), false).has_value());
}

struct KeptCase
{
    const char* name;
    QRect frame;
    QRect kept;
};

class KeptInside : public ::testing::TestWithParam<KeptCase>
{
};

TEST_P(KeptInside, PullsThePanelBackAndShrinksItToTheArea)
{
    EXPECT_EQ(keptInside(GetParam().frame, QRect(0, 30, 1280, 970)), GetParam().kept);
}

// The area ends at x = 1280 and y = 1000, so a panel too far right moves to 1280 - 560 = 720 and
// one too low to 1000 - 300 = 700. The size changes only when it exceeds the area, as in the last
// case.
INSTANTIATE_TEST_SUITE_P(Frames, KeptInside,
                         ::testing::Values(KeptCase{"inside", {100, 100, 560, 300}, {100, 100, 560, 300}},
                                           KeptCase{"offRight", {1000, 100, 560, 300}, {720, 100, 560, 300}},
                                           KeptCase{"aboveTop", {100, -50, 560, 300}, {100, 30, 560, 300}},
                                           KeptCase{"belowBottom", {100, 900, 560, 300}, {100, 700, 560, 300}},
                                           KeptCase{"tooLarge", {-10, 0, 2000, 1200}, {0, 30, 1280, 970}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SavedFrames, ReadBackWhatWasWrittenAndRefuseAnythingElse)
{
    // A negative x is valid, as on a screen to the left of the primary one, so reading back must
    // accept the sign here while refusing a negative height below.
    const QRect frame(-1200, 40, 560, 300);
    EXPECT_EQ(frameFromText(frameText(frame)), frame);
    // In order: empty text, too few numbers, too many, no numbers, zero width and negative height.
    for (const char* text : {"", "1 2 3", "1 2 3 4 5", "a b c d", "0 0 0 300", "0 0 560 -1"}) {
        EXPECT_FALSE(frameFromText(QString::fromLatin1(text)).has_value()) << text;
    }
}
