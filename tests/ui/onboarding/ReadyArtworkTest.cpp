/*
 * Checks the artwork on three levels: the timing and layout functions against plain numbers, the
 * rendered widget against an image painted directly with paintFrame, and single pixels at places
 * worked out by hand. The pixel checks matter because a comparison with paintFrame's own output
 * cannot tell whether what it paints is right. The widget tests run on the fixture's virtual
 * clock, so a pose is reached by showing the artwork and then passing time. Where reduced motion
 * is wanted, it is set before the artwork is built.
 */
#include "ArtworkProbes.h"
#include "support/KitFixture.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/ReadyToExploreArtwork.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace std::chrono_literals;

// elapsed is in seconds. p runs from 0 to 1 over 2.4 s and is held at those ends outside that
// span; s is sin(6πp), three full swings in one run. At 0.6 s, p = 0.6 / 2.4 = 0.25 and s =
// sin(1.5π) = -1.
struct ReadyTimingCase
{
    double elapsed;
    double p;
    double s;
};

// GoogleTest finds this function through the argument's namespace, so it has to stay beside the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const ReadyTimingCase& c, std::ostream* out)
{
    *out << "elapsed " << c.elapsed;
}

class ReadyTimingTest : public ::testing::TestWithParam<ReadyTimingCase>
{
};

TEST_P(ReadyTimingTest, ProgressAndStrideFollowTheElapsedTime)
{
    const ReadyTimingCase& c = GetParam();
    const ReadyToExploreArtwork::Timing timing = ReadyToExploreArtwork::timing(c.elapsed);
    EXPECT_NEAR(timing.p, c.p, 1e-12);
    // The tolerance is wider than for p because a sine near a multiple of π does not come out as
    // exactly 0 in floating point.
    EXPECT_NEAR(timing.s, c.s, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Times, ReadyTimingTest,
                         ::testing::Values(
                             // A frame before the artwork came on screen draws the start.
                             ReadyTimingCase{-0.3, 0, 0}, ReadyTimingCase{0, 0, 0},
                             // The first stride's top.
                             ReadyTimingCase{0.2, 1.0 / 12, 1}, ReadyTimingCase{0.6, 0.25, -1},
                             ReadyTimingCase{1.0, 1.0 / 2.4, std::sin(6 * std::numbers::pi / 2.4)},
                             // Just before the end the stride is still moving; from 2.4 s on, the final pose.
                             ReadyTimingCase{2.3, 2.3 / 2.4, std::sin(6 * std::numbers::pi * 2.3 / 2.4)},
                             ReadyTimingCase{2.4, 1, 0}, ReadyTimingCase{30, 1, 0}));

// s is 0 in all three calls, so these numbers pin only the part of the layout that depends on p. A
// stride's effect on the places is not covered here.
TEST(ReadyLayoutTest, ElementsTravelFromTheirStartToTheirFinalPlaces)
{
    const ReadyToExploreArtwork::Layout start = ReadyToExploreArtwork::layout({0, 0});
    EXPECT_EQ(start.companion, QPointF(0, 7));
    EXPECT_EQ(start.shadow, QSizeF(100, 12));
    EXPECT_EQ(start.shadowOffset, QPointF(0, 100));
    EXPECT_EQ(start.plane, QPointF(70, -38));
    EXPECT_DOUBLE_EQ(start.starScale, 0.8);
    EXPECT_DOUBLE_EQ(start.starOpacity, 0);

    const ReadyToExploreArtwork::Layout end = ReadyToExploreArtwork::layout({1, 0});
    EXPECT_EQ(end.companion, QPointF(0, 15));
    EXPECT_EQ(end.shadow, QSizeF(124, 15));
    // Added to the centre (160, 140) of the full-size canvas, this puts the middle of the shadow
    // at y 250, the row that the pixel checks further down read.
    EXPECT_EQ(end.shadowOffset, QPointF(0, 110));
    EXPECT_EQ(end.plane, QPointF(110, -81));
    EXPECT_DOUBLE_EQ(end.starScale, 1);
    EXPECT_DOUBLE_EQ(end.starOpacity, 1);

    const ReadyToExploreArtwork::Layout half = ReadyToExploreArtwork::layout({0.5, 0});
    // The plane moves linearly with p: 70 + 40 × 0.5 = 90 and -38 - 43 × 0.5 = -59.5.
    EXPECT_EQ(half.plane, QPointF(90, -59.5));
    EXPECT_DOUBLE_EQ(half.starOpacity, 0.5);
}

class ReadyArtworkTest : public KitFixture
{
protected:
    static QColor page(bool dark) { return OnboardingPalette::background(dark ? Appearance::dark : Appearance::light); }

    void pass(std::chrono::milliseconds span) { passVirtualTime(*clock, span); }

    static QImage rendered(QWidget& widget) { return renderOver(widget, page(false)); }

    // Paints the pose for a given timing without the widget or its clock, so a test can name the
    // pose it expects. Background and size have to match those of rendered(), which also uses the
    // light page; otherwise a difference of 0 pixels could not be reached.
    static QImage expected(const ReadyToExploreArtwork& artwork, const ReadyToExploreArtwork::Timing& timing)
    {
        QImage image(artwork.size(), QImage::Format_ARGB32);
        image.fill(page(false));
        QPainter painter(&image);
        const bool compact = artwork.height() == ReadyToExploreArtwork::compactHeight;
        ReadyToExploreArtwork::paintFrame(painter, artwork.size(), compact, timing, Appearance::light);
        return image;
    }

    // How close the most amber pixel of the star's 19 × 19 box (full size, light) comes to opaque amber.
    static int starDistance(const QImage& image)
    {
        const QColor amber = QColor::fromRgbF(1.0f, 0.76f, 0.28f);
        // Larger than the greatest possible sum of three channel differences, 3 × 255 = 765, so
        // the first pixel read replaces it.
        int best = 1000;
        // The star's centre is at (76, 80). Ten pixels each way make 21 × 21, which covers the box
        // with a margin of one pixel.
        for (int y = 80 - 10; y <= 80 + 10; ++y) {
            for (int x = 76 - 10; x <= 76 + 10; ++x) {
                const QColor c = image.pixelColor(x, y);
                best = std::min(best, std::abs(c.red() - amber.red()) + std::abs(c.green() - amber.green()) +
                                          std::abs(c.blue() - amber.blue()));
            }
        }
        return best;
    }
};

TEST_F(ReadyArtworkTest, ReduceMotionDrawsTheFinalPoseWithoutTicking)
{
    source->setReduceMotion(true);
    ReadyToExploreArtwork artwork(false);
    ASSERT_TRUE(showActive(artwork));
    // Delivers the events left over from showing the widget, so that paints belonging to the show
    // are not taken for animation frames by the count below.
    QCoreApplication::processEvents();
    PaintCount count(&artwork);
    pass(1000ms);
    EXPECT_FALSE(environment.ticker().isRunning(&artwork));
    EXPECT_EQ(count.paints, 0);
    EXPECT_EQ(clock->pendingSleepers(), 0);

    // The final pose, where the time on screen alone would draw the start.
    const QImage image = rendered(artwork);
    EXPECT_EQ(differingPixels(image, expected(artwork, {1, 0})), 0);
    // The star is there, opaque; the ground shadow reaches out to 62 left of the centre at y 110.
    EXPECT_LE(starDistance(image), 12);
    // The shadow ends at x = 160 - 62 = 98. x 99 is just inside and must differ from the page, x
    // 96 is just outside and must not, so the two checks hold the width from both sides.
    EXPECT_FALSE(pixelNear(image, 160 - 61, 250, page(false), 2));
    EXPECT_TRUE(pixelNear(image, 160 - 64, 250, page(false), 1));
    EXPECT_TRUE(artwork.accessibleName().isEmpty());
}

TEST_F(ReadyArtworkTest, PlaysOnceAtMost30FramesASecondThenHoldsTheFinalPose)
{
    ReadyToExploreArtwork artwork(false);
    // Time that passes before the artwork is shown must not count. If the sequence ran from
    // construction, the first frame would already be at p = 0.3 / 2.4 = 0.125 instead of the
    // start.
    pass(300ms);
    ASSERT_TRUE(showActive(artwork));
    EXPECT_TRUE(environment.ticker().isRunning(&artwork));
    const QImage start = rendered(artwork);
    EXPECT_EQ(differingPixels(start, expected(artwork, {0, 0})), 0);
    // No star yet, and the shadow's end is short of 61 left of the centre.
    EXPECT_GT(starDistance(start), 100);
    EXPECT_TRUE(pixelNear(start, 160 - 61, 250, page(false), 1));

    pass(200ms);
    const QImage stride = rendered(artwork);
    EXPECT_EQ(differingPixels(stride, expected(artwork, {1.0 / 12, 1})), 0);
    // Created after the render above, so that paint is not counted. One second at 30 frames a
    // second gives 30 paints; the lower bound allows for one frame falling outside the span.
    PaintCount count(&artwork);
    pass(1000ms);
    EXPECT_GE(count.paints, 29);
    EXPECT_LE(count.paints, 30);

    // 200 + 1000 + 1200 ms is 2.4 s since the show, exactly where p reaches 1.
    pass(1200ms);
    const QImage settled = rendered(artwork);
    EXPECT_EQ(differingPixels(settled, expected(artwork, {1, 0})), 0);
    EXPECT_LE(starDistance(settled), 12);
    // The timeline keeps ticking on the settled pose.
    EXPECT_TRUE(environment.ticker().isRunning(&artwork));

    // Coming on screen again replays the sequence.
    artwork.hide();
    EXPECT_FALSE(environment.ticker().isRunning(&artwork));
    pass(500ms);
    artwork.show();
    EXPECT_EQ(differingPixels(rendered(artwork), expected(artwork, {0, 0})), 0);
}

// A pause freezes the picture but not the elapsed time. After 0.5 s active and 3 s inactive, 3.5 s
// have gone by since the show, which is past 2.4 s, so activation jumps to the final pose instead
// of going on from the frozen one.
TEST_F(ReadyArtworkTest, PausedSceneResumesInTheFinalPoseAfterTheSequenceTime)
{
    ReadyToExploreArtwork artwork(true);
    ASSERT_TRUE(showActive(artwork));
    pass(500ms);
    setApplicationActive(false);
    const QImage frozen = rendered(artwork);
    pass(3000ms);
    EXPECT_EQ(differingPixels(rendered(artwork), frozen), 0);
    setApplicationActive(true);
    EXPECT_EQ(differingPixels(rendered(artwork), expected(artwork, {1, 0})), 0);
}

TEST_F(ReadyArtworkTest, CompactScalesTheCanvasTo208By182)
{
    source->setReduceMotion(true);
    for (const bool compact : {true, false}) {
        ReadyToExploreArtwork artwork(compact);
        EXPECT_EQ(artwork.size(), QSize(320, compact ? 182 : 280));
        const QRectF canvas = ReadyToExploreArtwork::canvasTransform(artwork.size(), compact)
                                  .mapRect(QRectF(QPointF(0, 0), ReadyToExploreArtwork::canvas));
        // The compact canvas is scaled by 0.65: 320 × 0.65 = 208 and 280 × 0.65 = 182. The widget
        // stays 320 wide, so the canvas is centred with (320 - 208) / 2 = 56 on the left.
        EXPECT_EQ(canvas, compact ? QRectF(56, 0, 208, 182) : QRectF(0, 0, 320, 280));

        artwork.show();
        const LightAndDark shots = screenshotsInLightAndDark(
            artwork, *source, compact ? QStringLiteral("ready-compact-final") : QStringLiteral("ready-final"), page);
        // The halo, 228 across about the canvas's centre, scaled with it.
        const qreal halo = 114 * (compact ? 0.65 : 1.0);
        const int row = int(artwork.height() / 2.0 - 3 * (compact ? 0.65 : 1.0));
        for (const bool dark : {false, true}) {
            const QImage& image = dark ? shots.dark : shots.light;
            const QColor blue = OnboardingPalette::blue();
            QColor tint = blue;
            tint.setAlphaF(0.05f);
            // Samples two pixels either side of the halo's left edge. Compact, the radius is 74.1,
            // giving x 87 inside and x 83 outside; at full size they are 48 and 44. Inside, the
            // page shows through a 5% blue tint.
            EXPECT_TRUE(pixelNear(image, int(160 - halo + 2), row, over(tint, page(dark)), 2)) << dark;
            EXPECT_TRUE(pixelNear(image, int(160 - halo - 2), row, page(dark), 1)) << dark;
        }
    }
}

TEST_F(ReadyArtworkTest, ScreenshotsOfTheSequence)
{
    for (const bool compact : {true, false}) {
        ReadyToExploreArtwork artwork(compact);
        ASSERT_TRUE(showActive(artwork));
        const QString size = compact ? QStringLiteral("compact") : QStringLiteral("full");
        screenshotsInLightAndDark(artwork, *source, QStringLiteral("ready-%1-t0").arg(size), page);
        pass(200ms);
        screenshotsInLightAndDark(artwork, *source, QStringLiteral("ready-%1-stride").arg(size), page);
        // 1.2 s after the show, p is 0.5 and s is sin(3π) = 0, so this shot falls between two
        // swings.
        pass(1000ms);
        screenshotsInLightAndDark(artwork, *source, QStringLiteral("ready-%1-half").arg(size), page);
        pass(1200ms);
        const LightAndDark done =
            screenshotsInLightAndDark(artwork, *source, QStringLiteral("ready-%1-done").arg(size), page);
        // Only the light shot is compared, because expected() paints the light appearance.
        EXPECT_EQ(differingPixels(done.light, expected(artwork, {1, 0})), 0);
    }
}

} // namespace
