/*
 * Checks that the video view paints the newest frame of its sink, centred on black, and tells the
 * sink whether there is a surface to paint on. The sink is shared: the test presents frames to it
 * and reads back the visibility that the view reports on show, resize and hide.
 */
#include "ui/translation/VideoView.h"

#include "translation/VideoFrameSink.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(VideoViewTest, PaintsTheLatestFrameFittedOnBlack)
{
    auto sink = std::make_shared<VideoFrameSink>();
    VideoView view(sink);
    view.resize(320, 120);
    EXPECT_FALSE(sink->isSurfaceVisible());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(sink->isSurfaceVisible());

    // Before any frame has been presented, the view is plain black.
    EXPECT_EQ(view.grab().toImage().pixelColor(160, 60), QColor(Qt::black));

    QImage frame(160, 120, QImage::Format_RGB32);
    frame.fill(QColor(200, 30, 40));
    sink->presentFrame(frame);
    // QTRY_* would only return from the test on a time-out, which GoogleTest does not see as a failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.grab().toImage().pixelColor(160, 60) == QColor(200, 30, 40); }));
    const QImage shot = view.grab().toImage();
    shot.save(QDir::temp().filePath(QStringLiteral("quibrel-video-view.png")));
    // Fitted into 160x120 at the centre: black bars left and right.
    EXPECT_EQ(shot.pixelColor(20, 60), QColor(Qt::black));
    // A 160 wide frame in a 320 wide view leaves 80 columns on each side, so columns 20 and 300
    // lie in the bars.
    EXPECT_EQ(shot.pixelColor(300, 60), QColor(Qt::black));
}

TEST(VideoViewTest, IsNoSurfaceWhenHiddenOrTooSmall)
{
    auto sink = std::make_shared<VideoFrameSink>();
    VideoView view(sink);
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(sink->isSurfaceVisible());
    // Still shown, but one pixel wide, which does not count as a surface. Growing again must bring
    // it back without another show().
    view.resize(1, 100);
    EXPECT_FALSE(sink->isSurfaceVisible());
    view.resize(200, 100);
    EXPECT_TRUE(sink->isSurfaceVisible());
    view.hide();
    EXPECT_FALSE(sink->isSurfaceVisible());
}

} // namespace
