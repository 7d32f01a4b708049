/*
 * Checks an animated welcome scene at three levels: the timing figures, the outlines of two
 * shapes, and the pixels and animation state of the finished widgets. The widget tests move a
 * virtual clock by hand and compare what the artwork renders with a frame painted directly from a
 * chosen timing, so zero differing pixels shows which moment it stands at. Time counts from the
 * showing, not from construction, and runs on while the application is inactive. Where paints are
 * counted, pending events are processed first, so that the paint caused by showing is not
 * included.
 */
#include "ArtworkProbes.h"
#include "support/KitFixture.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "ui/onboarding/BridgeWelcomeArtwork.h"
#include "ui/onboarding/BridgeWelcomeBackground.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/UnevenFlag.h"
#include "ui/onboarding/WelcomeBridge.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// One row of the timing table: an elapsed time in seconds and the figures expected for it. Angles
// are in degrees, and a positive lift raises the companion, because it is subtracted from a y that
// grows downward.
struct TimingCase
{
    double elapsed;
    // The elapsed time with negative values raised to 0, but not wrapped at the 5 s loop: 6.0
    // stays 6.0.
    double t;
    double lift;
    double wave;
    double lean;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// otherwise a failing case is printed as raw bytes.
void PrintTo(const TimingCase& c, std::ostream* out)
{
    *out << "elapsed " << c.elapsed;
}

class WelcomeTimingTest : public ::testing::TestWithParam<TimingCase>
{
};

TEST_P(WelcomeTimingTest, HopWaveAndLeanFollowTheElapsedTime)
{
    const TimingCase& c = GetParam();
    const BridgeWelcomeArtwork::Timing timing = BridgeWelcomeArtwork::timing(c.elapsed);
    EXPECT_DOUBLE_EQ(timing.t, c.t);
    EXPECT_NEAR(timing.lift, c.lift, 1e-6);
    // The table rounds 19 × sin(21.6), about 7.244, to 7.24, hence the wider tolerance.
    EXPECT_NEAR(timing.wave, c.wave, 0.05);
    EXPECT_NEAR(timing.lean(), c.lean, 1e-6);
    EXPECT_NEAR(timing.companionOffset().x(), -54, 1e-9);
    // The bob uses the unwrapped t, so it does not jump when the wave loop restarts. At 0.6 s, 7 +
    // 2 × sin(0.9) - 32 gives about -23.4.
    EXPECT_NEAR(timing.companionOffset().y(), 7 + 2 * std::sin(1.5 * c.t) - c.lift, 1e-9);
}

// The wave is 19 × sin(9 × s), with s the seconds into the 5 s loop, until s reaches 2.4. The hop
// is not repeated: at 6.0 s the wave is 1 s into its second round, where a 1.2 s hop would still
// be in the air, yet the lift is 0. The lean figures fit -7 + 0.22 × lift, which gives 0.04 at the
// top.
INSTANTIATE_TEST_SUITE_P(Times, WelcomeTimingTest,
                         ::testing::Values(
                             // Arrival: still, leaning back at -7°.
                             TimingCase{0, 0, 0, 0, -7},
                             // Before the arrival counts as the arrival.
                             TimingCase{-0.5, 0, 0, 0, -7},
                             // The top of the hop.
                             TimingCase{0.6, 0.6, 32, 19 * std::sin(5.4), 0.04},
                             // The hop is over at 1.2 s exactly.
                             TimingCase{1.2, 1.2, 0, 19 * std::sin(10.8), -7},
                             // The wave stops at once at 2.4 s of the loop, from about 7.2°.
                             TimingCase{2.4 - 1e-9, 2.4 - 1e-9, 0, 7.24, -7}, TimingCase{2.4, 2.4, 0, 0, -7},
                             TimingCase{4.2, 4.2, 0, 0, -7},
                             // The loop starts again every 5 s.
                             TimingCase{6.0, 6.0, 0, 19 * std::sin(9.0), -7},
                             TimingCase{7.4 - 1e-9, 7.4 - 1e-9, 0, 7.24, -7}));

TEST(WelcomeShapesTest, BridgeArchPeaksJustBelowTheTopEdge)
{
    const QRectF frame(10, 20, 216, 55);
    const QPainterPath arch = WelcomeBridge::path(frame);
    EXPECT_EQ(arch.pointAtPercent(0), frame.bottomLeft());
    EXPECT_EQ(arch.pointAtPercent(1), frame.bottomRight());
    EXPECT_NEAR(arch.pointAtPercent(0.5).x(), frame.center().x(), 1e-6);
    EXPECT_NEAR(arch.pointAtPercent(0.5).y(), frame.top() + 1.375, 1e-6);
    // The bounding box covers the whole curve, so this also rules out a higher point away from the
    // middle.
    EXPECT_NEAR(arch.boundingRect().top(), frame.top() + 1.375, 1e-3);
}

TEST(WelcomeShapesTest, FlagBulgesUpAndItsFlyLeansIn)
{
    const QRectF frame(0, 0, 27, 19);
    const QPainterPath flag = UnevenFlag::path(frame);
    // The top edge bulges above the frame in the middle.
    EXPECT_TRUE(flag.contains(QPointF(13.5, -1)));
    EXPECT_FALSE(flag.contains(QPointF(1, -1)));
    // The fly edge runs from (27, 2) in to (23, 19).
    EXPECT_TRUE(flag.contains(QPointF(26, 4)));
    // At y = 18 the slanted edge stands at 27 - 4 × 16 / 17, about 23.2, so 25.5 is outside. At y
    // = 4 it is still at about 26.5, which keeps 26 inside.
    EXPECT_FALSE(flag.contains(QPointF(25.5, 18)));
    // The bottom edge bows upward by about 2 in the middle.
    EXPECT_FALSE(flag.contains(QPointF(13.5, 18.5)));
    EXPECT_TRUE(flag.contains(QPointF(13.5, 16)));
    EXPECT_TRUE(flag.contains(QPointF(1, 18.5)));
}

class WelcomeArtworkTest : public KitFixture
{
protected:
    static QColor page(bool dark) { return OnboardingPalette::background(dark ? Appearance::dark : Appearance::light); }

    void pass(std::chrono::milliseconds span) { passVirtualTime(*clock, span); }

    // Uses the light page, the same ground that expected() fills in; a different one would make
    // the comparisons fail wherever the scene is transparent.
    static QImage rendered(QWidget& widget) { return renderOver(widget, page(false)); }

    // What the artwork draws for `timing`, as the widget would.
    static QImage expected(const BridgeWelcomeArtwork& artwork, const BridgeWelcomeArtwork::Timing& timing)
    {
        QImage image(artwork.size(), QImage::Format_ARGB32);
        image.fill(page(false));
        QPainter painter(&image);
        // The variant is recovered from the height, so this holds only while the artwork keeps the
        // size its constructor gave it.
        const bool compact = artwork.height() == BridgeWelcomeArtwork::compactHeight;
        BridgeWelcomeArtwork::paintFrame(painter, artwork.size(), compact, timing, Appearance::light);
        return image;
    }

    // The seconds gone since `arrived`, the time the artwork came on screen.
    double elapsed(Clock::Duration arrived) const
    {
        return std::chrono::duration<double>(environment.now() - arrived).count();
    }

    bool animating(const QWidget& artwork) { return environment.ticker().isRunning(&artwork); }
};

TEST_F(WelcomeArtworkTest, CompactScalesTheSceneIntoA182HighFrame)
{
    for (const bool compact : {true, false}) {
        // Set before the artwork is made, so that the measured picture is the still pose and not a
        // frame of the hop.
        source->setReduceMotion(true);
        BridgeWelcomeArtwork artwork(compact);
        EXPECT_EQ(artwork.size(), QSize(320, compact ? 182 : 280));
        EXPECT_TRUE(artwork.accessibleName().isEmpty());
        artwork.show();
        const LightAndDark shots = screenshotsInLightAndDark(
            artwork, *source, compact ? QStringLiteral("welcome-compact-still") : QStringLiteral("welcome-still"),
            page);

        // The scene reaches from the ground shadow's ends (±152.5) and the halo's top (-120) to the
        // ground's bottom (120) about the canvas centre, scaled by 0.65 when compact.
        const qreal scale = compact ? 0.65 : 1.0;
        for (const bool dark : {false, true}) {
            const QImage& image = dark ? shots.dark : shots.light;
            QRect drawn;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // A pixel counts as drawn when it differs from the page by more than 3, which
                    // leaves out the faintest edges; the bounds below allow 3 pixels for that.
                    if (!pixelNear(image, x, y, page(dark), 3)) {
                        drawn |= QRect(x, y, 1, 1);
                    }
                }
            }
            const QPointF centre(160, image.height() / 2.0);
            SCOPED_TRACE(dark ? "dark" : "light");
            EXPECT_NEAR(drawn.left(), centre.x() - 152.5 * scale, 3);
            // QRect::right() is the last column inside the rectangle, so 1 is added to get the
            // edge. Compact: 160 + 152.5 × 0.65 is about 259.1.
            EXPECT_NEAR(drawn.right() + 1, centre.x() + 152.5 * scale, 3);
            EXPECT_NEAR(drawn.top(), centre.y() - 120 * scale, 3);
            EXPECT_NEAR(drawn.bottom() + 1, centre.y() + 120 * scale, 3);
        }
        source->setReduceMotion(false);
    }
}

TEST_F(WelcomeArtworkTest, ReduceMotionDrawsTheStillPoseWithoutTicking)
{
    source->setReduceMotion(true);
    BridgeWelcomeArtwork artwork(true);
    ASSERT_TRUE(showActive(artwork));
    QCoreApplication::processEvents();
    PaintCount count(&artwork);
    pass(1000ms);
    EXPECT_FALSE(animating(artwork));
    EXPECT_EQ(count.paints, 0);
    // The still pose is the arrival's: no wave, leaning back (its figures are in the timing table).
    EXPECT_EQ(differingPixels(rendered(artwork), expected(artwork, BridgeWelcomeArtwork::timing(0))), 0);

    // Turning reduce motion off starts the loop from the arrival.
    source->setReduceMotion(false);
    EXPECT_TRUE(animating(artwork));
    pass(100ms);
    EXPECT_GT(count.paints, 0);

    // Turned on again 1.6 s after the arrival, mid-wave, the artwork stands in the still pose rather
    // than in its last frame.
    pass(500ms);
    // At 1.6 s the wave stands at 19 × sin(14.4), about 18.3°, so a frame left over from the
    // animation would clearly differ from the still pose.
    source->setReduceMotion(true);
    EXPECT_FALSE(animating(artwork));
    EXPECT_EQ(differingPixels(rendered(artwork), expected(artwork, BridgeWelcomeArtwork::timing(0))), 0);
}

TEST_F(WelcomeArtworkTest, AnimatesAtMost24FramesASecondFromItsArrival)
{
    BridgeWelcomeArtwork artwork(true);
    // Puts half a second between construction and showing, so that a start time taken in the
    // constructor would fail the first comparison.
    pass(500ms);
    ASSERT_TRUE(showActive(artwork));
    const Clock::Duration arrived = environment.now();
    // The hop starts on screen, not when the artwork was made.
    EXPECT_EQ(differingPixels(rendered(artwork), expected(artwork, BridgeWelcomeArtwork::timing(0))), 0);
    EXPECT_TRUE(animating(artwork));
    QCoreApplication::processEvents();
    PaintCount count(&artwork);
    pass(1000ms);
    // Frames 1/24 s apart give 24 in one second; 23 is accepted for a last frame that falls just
    // past the end.
    EXPECT_GE(count.paints, 23);
    EXPECT_LE(count.paints, 24);
    EXPECT_EQ(differingPixels(rendered(artwork), expected(artwork, BridgeWelcomeArtwork::timing(elapsed(arrived)))), 0);

    // Every showing replays the hop.
    artwork.hide();
    EXPECT_FALSE(animating(artwork));
    pass(2000ms);
    ASSERT_TRUE(showActive(artwork));
    EXPECT_EQ(differingPixels(rendered(artwork), expected(artwork, BridgeWelcomeArtwork::timing(0))), 0);
    EXPECT_TRUE(animating(artwork));
}

TEST_F(WelcomeArtworkTest, AnInactiveSceneFreezesAndResumesWhereTheTimeHasGone)
{
    BridgeWelcomeArtwork artwork(false);
    ASSERT_TRUE(showActive(artwork));
    const Clock::Duration arrived = environment.now();
    pass(700ms);
    setApplicationActive(false);
    EXPECT_FALSE(animating(artwork));
    const QImage frozen = rendered(artwork);
    PaintCount count(&artwork);
    pass(1000ms);
    EXPECT_EQ(count.paints, 0);
    // Rendering forces a paint although the clock has moved on by a second, so the artwork must
    // hold on to its 0.7 s frame instead of reading the time again.
    EXPECT_EQ(differingPixels(rendered(artwork), frozen), 0);
    EXPECT_EQ(clock->pendingSleepers(), 0);

    setApplicationActive(true);
    QCoreApplication::processEvents();
    EXPECT_GT(count.paints, 0);
    const QImage resumed = rendered(artwork);
    // 0.7 s active plus 1.0 s inactive: the pause hides time but does not stop it. This also ties
    // the literal 1.7 below to the clock.
    EXPECT_NEAR(elapsed(arrived), 1.7, 1e-9);
    EXPECT_EQ(differingPixels(resumed, expected(artwork, BridgeWelcomeArtwork::timing(1.7))), 0);
    EXPECT_GT(differingPixels(resumed, frozen), 100);
}

TEST_F(WelcomeArtworkTest, FollowsTheWindowAndTheApplication)
{
    QWidget window;
    window.resize(400, 320);
    // The window owns the artwork as its parent and deletes it at the end of the test.
    auto* artwork = new BridgeWelcomeArtwork(true, &window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QCoreApplication::processEvents();
    EXPECT_TRUE(animating(*artwork));
    // The application losing the focus pauses it; getting it back resumes it.
    setApplicationActive(false);
    EXPECT_FALSE(animating(*artwork));
    setApplicationActive(true);
    EXPECT_TRUE(animating(*artwork));
    window.hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(animating(*artwork));
    // Active again, a hidden window still plays nothing.
    setApplicationActive(true);
    EXPECT_FALSE(animating(*artwork));
}

TEST_F(WelcomeArtworkTest, ScreenshotsOfTheHopAndTheWave)
{
    for (const bool compact : {true, false}) {
        BridgeWelcomeArtwork artwork(compact);
        ASSERT_TRUE(showActive(artwork));
        const QString size = compact ? QStringLiteral("compact") : QStringLiteral("full");
        screenshotsInLightAndDark(artwork, *source, QStringLiteral("welcome-%1-t0").arg(size), page);
        pass(600ms);
        screenshotsInLightAndDark(artwork, *source, QStringLiteral("welcome-%1-hop").arg(size), page);
        pass(1300ms);
        const LightAndDark wave =
            screenshotsInLightAndDark(artwork, *source, QStringLiteral("welcome-%1-wave").arg(size), page);
        // 0.6 s and 1.3 s add up to 1.9 s, where the wave is 19 × sin(17.1), about -18.7°, close
        // to its far end.
        EXPECT_EQ(differingPixels(wave.light, expected(artwork, BridgeWelcomeArtwork::timing(1.9))), 0);
    }
}

TEST_F(WelcomeArtworkTest, BackgroundFadesFromTheTopInEachScheme)
{
    BridgeWelcomeBackground background;
    background.resize(200, 400);
    background.show();
    // The page is red so that an area the background left unpainted would show up in the probes.
    const LightAndDark shots =
        screenshotsInLightAndDark(background, *source, "welcome-background", [](bool) { return QColor(Qt::red); });
    EXPECT_TRUE(pixelNear(shots.light, 100, 0, QColor::fromRgbF(0.94f, 0.97f, 1.0f), 2));
    // Row 205 of 400 is just past the middle: the light fade has already reached white there.
    EXPECT_TRUE(pixelNear(shots.light, 100, 205, Qt::white, 1));
    EXPECT_TRUE(pixelNear(shots.light, 100, 399, Qt::white, 1));
    EXPECT_TRUE(pixelNear(shots.dark, 100, 0, QColor::fromRgbF(0.06f, 0.09f, 0.15f), 2));
    EXPECT_TRUE(pixelNear(shots.dark, 100, 399, OnboardingPalette::background(Appearance::dark), 2));
    EXPECT_TRUE(background.accessibleName().isEmpty());
}

} // namespace
