#include "support/KitFixture.h"

#include "support/WidgetScreenshot.h"
#include "ui/kit/ActivitySpinner.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class ActivitySpinnerTest : public KitFixture
{
};

struct SpokeCase
{
    std::chrono::milliseconds now;
    bool still;
    int leading;
};

class ActivitySpinnerSpokes : public ActivitySpinnerTest, public ::testing::WithParamInterface<SpokeCase>
{
};

// One turn a second, a spoke every twelfth of it; standing still it always leads with the first.
TEST_P(ActivitySpinnerSpokes, TurnOnceASecond)
{
    EXPECT_EQ(ActivitySpinner::leadingSpoke(GetParam().now, GetParam().still), GetParam().leading);
}

INSTANTIATE_TEST_SUITE_P(Times, ActivitySpinnerSpokes,
                         ::testing::Values(SpokeCase{0ms, false, 0}, SpokeCase{83ms, false, 0},
                                           SpokeCase{84ms, false, 1}, SpokeCase{500ms, false, 6},
                                           SpokeCase{999ms, false, 11}, SpokeCase{1084ms, false, 1},
                                           SpokeCase{500ms, true, 0}));

// The leading spoke is drawn strongest and the one just ahead of it (the last behind) faintest, in
// the primary ink of the appearance.
TEST_F(ActivitySpinnerTest, TheLeadingSpokeIsStrongest)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ActivitySpinner::paint(painter, QRectF(0, 0, 32, 32), 0, Qt::black);
    painter.end();
    const int leading = image.pixelColor(16, 4).alpha();
    // Spoke 1 at one o'clock: 30° clockwise from the top.
    const int ahead = image.pixelColor(16 + 5, 16 - 9).alpha();
    EXPECT_GT(leading, 200);
    EXPECT_GT(ahead, 0);
    EXPECT_LT(ahead, leading / 2);
}

// Shown, it is repainted at every spoke on the kit's frames; hidden, or under reduce motion, not
// at all.
TEST_F(ActivitySpinnerTest, TurnsOnTheKitsFramesOnlyWhileShown)
{
    ActivitySpinner spinner(ActivitySpinner::Size::small);
    EXPECT_EQ(spinner.size(), QSize(16, 16));
    spinner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&spinner));
    EXPECT_TRUE(environment.ticker().isRunning(&spinner));
    const quint64 before = environment.ticker().frames();
    clock->advance(1s);
    EXPECT_GE(environment.ticker().frames() - before, 11u);
    EXPECT_LE(environment.ticker().frames() - before, 13u);
    screenshotsInLightAndDark(spinner, *source, QStringLiteral("activity-spinner"),
                              [](bool dark) { return pageBackground(dark); });

    spinner.hide();
    EXPECT_FALSE(environment.ticker().isRunning(&spinner));

    spinner.show();
    EXPECT_TRUE(environment.ticker().isRunning(&spinner));
    source->setReduceMotion(true);
    EXPECT_FALSE(environment.ticker().isRunning(&spinner));
}

} // namespace
