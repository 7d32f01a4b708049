#include "ui/translation/MiniPlayerLayout.h"

#include "support/KitFixture.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "translation/VideoFrameSink.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/translation/MediaCurrentCaption.h"
#include "ui/translation/VideoView.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double widescreen = 16.0 / 9.0;

struct SplitCase
{
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and underscores
    // and needs each name to be unique.
    const char* name;
    double width;
    double height;
    double ratio;
    // The smaller of width / ratio and 68 % of the height, before any rounding.
    double video;
};

class VideoHeight : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(VideoHeight, IsTheRatioHeightCappedAt68Percent)
{
    const SplitCase& c = GetParam();
    // The result keeps its fraction, so 161.84 is compared here, while the widgets further down
    // get whole pixels.
    EXPECT_NEAR(MiniPlayerLayout::videoHeight(c.width, c.height, c.ratio), c.video, 0.005);
}

// For 520 by 238 the ratio asks for 292.5, but 68 % of the height is 161.84 and wins. A ratio that
// is zero, negative or no number falls back to the cap, 0.68 * 600 = 408; a tiny valid one, 50 /
// 0.01 = 5000, ends at the same cap. Sizes of zero or below give 0, not a negative height.
INSTANTIATE_TEST_SUITE_P(
    MiniPlayerLayout, VideoHeight,
    ::testing::Values(SplitCase{"WideAndShort", 520, 238, widescreen, 161.84},
                      SplitCase{"Tall", 400, 600, widescreen, 225}, SplitCase{"RatioZero", 400, 600, 0, 408},
                      SplitCase{"RatioNegative", 400, 600, -1, 408},
                      SplitCase{"RatioNaN", 400, 600, std::numeric_limits<double>::quiet_NaN(), 408},
                      SplitCase{"TinyRatio", 50, 600, 0.01, 408},
                      SplitCase{"PortraitInAWideWindow", 900, 300, 0.5, 204}, SplitCase{"NoSize", 0, 0, widescreen, 0},
                      SplitCase{"NegativeSize", -20, -40, widescreen, 0}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

class MiniPlayerLayoutTest : public KitFixture
{
protected:
    // A stand-in video: one flat colour, and a count of the presses it gets.
    struct Surface : QWidget
    {
        int presses = 0;
        explicit Surface(QColor color)
        {
            // Without this a child widget does not paint its palette's window colour, and the
            // pixel probes would see the parent through it.
            setAutoFillBackground(true);
            QPalette p = palette();
            p.setColor(QPalette::Window, color);
            setPalette(p);
        }
        // The base handler would ignore the event and pass it on to the parent; this one leaves it
        // accepted, so a press ends here.
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    };

    // 0.11 is about 28 of 255 in each channel, far from the red below, so background, blended and
    // video pixels can be told apart.
    static inline const QColor behind = QColor::fromRgbF(0.11f, 0.11f, 0.11f);
    static inline const QColor red{220, 40, 40};

    static void setBehind(QWidget& widget)
    {
        QPalette p = widget.palette();
        p.setColor(QPalette::Window, behind);
        widget.setPalette(p);
    }
};

TEST_F(MiniPlayerLayoutTest, GivesTheVideoItsHeightAndTheCaptionTheRestOnEveryResize)
{
    auto* video = new Surface(red);
    auto* caption = new QWidget;
    MiniPlayerLayout layout(widescreen, video, caption);
    layout.resize(520, 238);
    layout.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&layout));
    // 161.84 is rounded to 162 for the video, and the caption takes 238 - 162 = 76, so no row is
    // left over or shared.
    EXPECT_EQ(video->geometry(), QRect(0, 0, 520, 162));
    EXPECT_EQ(caption->geometry(), QRect(0, 162, 520, 76));

    // At once, with no event processed in between.
    layout.resize(400, 600);
    EXPECT_EQ(video->geometry(), QRect(0, 0, 400, 225));
    EXPECT_EQ(caption->geometry(), QRect(0, 225, 400, 375));
    // Wider never makes the video taller than 68 %.
    layout.resize(1600, 600);
    EXPECT_EQ(video->geometry(), QRect(0, 0, 1600, 408));
    EXPECT_EQ(caption->geometry(), QRect(0, 408, 1600, 192));

    layout.setAspectRatio(std::numeric_limits<double>::quiet_NaN());
    layout.resize(400, 600);
    EXPECT_EQ(video->geometry(), QRect(0, 0, 400, 408));
    // A new ratio takes effect without a resize: 400 / 4 = 100.
    layout.setAspectRatio(4.0);
    EXPECT_EQ(video->geometry(), QRect(0, 0, 400, 100));
    EXPECT_EQ(caption->geometry(), QRect(0, 100, 400, 500));

    layout.resize(0, 0);
    EXPECT_EQ(video->geometry().size(), QSize(0, 0));
    EXPECT_EQ(caption->geometry().size(), QSize(0, 0));
    // Painting at zero size has to get through as well; the picture itself is not looked at.
    layout.grab();
}

TEST_F(MiniPlayerLayoutTest, RoundsTheVideoCornersAntialiasedWithoutAMask)
{
    auto* video = new Surface(red);
    auto* caption = new MediaCurrentCaption(std::nullopt, TranslationDisplaySettings(), true);
    MiniPlayerLayout layout(widescreen, video, caption);
    setBehind(layout);
    forceAppearance(&layout, Appearance::dark);
    layout.resize(520, 238);
    layout.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&layout));
    const LightAndDark shots = screenshotsInLightAndDark(layout, *source, "mini-player", [](bool) { return behind; });
    // A mask would clip whole pixels and leave stepped corners, so neither widget may carry one.
    EXPECT_TRUE(video->mask().isEmpty());
    EXPECT_TRUE(layout.mask().isEmpty());

    for (const QImage* image : {&shots.light, &shots.dark}) {
        // The video is 162 rows high and 520 columns wide, so its last row is 161 and its last
        // column 519.
        const int bottom = 161;
        for (const QPoint corner : {QPoint(0, 0), QPoint(519, 0), QPoint(0, bottom), QPoint(519, bottom)}) {
            EXPECT_TRUE(pixelNear(*image, corner.x(), corner.y(), behind, 2)) << corner.x() << ", " << corner.y();
        }
        EXPECT_TRUE(pixelNear(*image, 9, 9, red, 2));
        EXPECT_TRUE(pixelNear(*image, 260, 0, red, 2));
        EXPECT_TRUE(pixelNear(*image, 0, 80, red, 2));
        // Radius 9: the arc crosses the corner's diagonal about 2.6 px in, in blended pixels.
        EXPECT_TRUE(pixelNear(*image, 1, 1, behind, 8));
        EXPECT_TRUE(pixelNear(*image, 4, 4, red, 8));
        // Counts the pixels in the top left 9 by 9 square whose red lies between 48 and 200, which
        // is 20 clear of both the background's 28 and the video's 220. A stepped corner would have
        // none.
        int blended = 0;
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 9; ++x) {
                const QColor pixel = image->pixelColor(x, y);
                blended += pixel.red() > behind.red() + 20 && pixel.red() < red.red() - 20;
            }
        }
        EXPECT_GE(blended, 4);
        // The caption below is untouched by the corners.
        EXPECT_TRUE(pixelNear(*image, 0, 163, behind, 2));
    }
}

TEST_F(MiniPlayerLayoutTest, WithoutAVideoTheAreaIsBlackAndRounded)
{
    MiniPlayerLayout layout(widescreen, nullptr, new MediaCurrentCaption(std::nullopt, {}, true));
    setBehind(layout);
    forceAppearance(&layout, Appearance::dark);
    layout.resize(400, 600);
    const LightAndDark shots =
        screenshotsInLightAndDark(layout, *source, "mini-player-no-video", [](bool) { return behind; });
    for (const QImage* image : {&shots.light, &shots.dark}) {
        EXPECT_TRUE(pixelNear(*image, 200, 100, Qt::black, 0));
        EXPECT_TRUE(pixelNear(*image, 0, 0, behind, 2));
        // 400 wide gives 225 rows, so 224 is the last row of the black area and 226 already
        // belongs to the caption.
        EXPECT_TRUE(pixelNear(*image, 399, 224, behind, 2));
        EXPECT_TRUE(pixelNear(*image, 200, 226, behind, 2));
    }
}

TEST_F(MiniPlayerLayoutTest, ARealVideoViewSitsInTheRoundedArea)
{
    auto sink = std::make_shared<VideoFrameSink>();
    auto* view = new VideoView(sink);
    MiniPlayerLayout layout(widescreen, view, new QWidget);
    setBehind(layout);
    layout.resize(320, 238);
    layout.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&layout));
    QImage frame(160, 90, QImage::Format_RGB32);
    frame.fill(red);
    sink->presentFrame(frame);
    EXPECT_TRUE(sink->isSurfaceVisible());
    const QImage image = takeScreenshot(layout, QStringLiteral("mini-player-video-view"), behind);
    // 320 wide asks for 180 rows, but the cap on 238 gives 161.84, rounded to 162.
    EXPECT_EQ(view->geometry(), QRect(0, 0, 320, 162));
    EXPECT_TRUE(pixelNear(image, 160, 80, red, 2));
    EXPECT_TRUE(pixelNear(image, 0, 0, behind, 2));
    EXPECT_TRUE(pixelNear(image, 319, 161, behind, 2));
}

TEST_F(MiniPlayerLayoutTest, ClicksOnTheVideoReachItThroughTheCorners)
{
    auto* video = new Surface(red);
    MiniPlayerLayout layout(widescreen, video, new QWidget);
    layout.resize(520, 238);
    layout.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&layout));
    // The clicks go to the window and not to the video, so Qt's own hit test picks the receiver.
    // (3, 3) lies in the corner's 9 px square, where whatever is drawn over the video must let the
    // press through.
    for (const QPoint point : {QPoint(260, 80), QPoint(3, 3)}) {
        QTest::mouseClick(layout.windowHandle(), Qt::LeftButton, {}, point);
    }
    EXPECT_EQ(video->presses, 2);
}

TEST_F(MiniPlayerLayoutTest, ANewVideoReplacesTheOldUnderTheCorners)
{
    QPointer<QWidget> first = new Surface(red);
    auto* second = new Surface(Qt::blue);
    MiniPlayerLayout layout(widescreen, first, new QWidget);
    setBehind(layout);
    layout.resize(520, 238);
    layout.setVideo(second);
    // The QPointer turns null when its widget is destroyed. No event has been processed since
    // setVideo, so the old video is deleted within that call.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(layout.video(), second);
    EXPECT_EQ(second->geometry(), QRect(0, 0, 520, 162));
    const QImage image = takeScreenshot(layout, QStringLiteral("mini-player-replaced"), behind);
    EXPECT_TRUE(pixelNear(image, 260, 80, Qt::blue, 2));
    EXPECT_TRUE(pixelNear(image, 0, 0, behind, 2));

    // With the video taken away the area falls back to the black of a layout built without one.
    layout.setVideo(nullptr);
    EXPECT_EQ(layout.video(), nullptr);
    EXPECT_TRUE(
        pixelNear(takeScreenshot(layout, QStringLiteral("mini-player-removed"), behind), 260, 80, Qt::black, 0));
}

} // namespace
