#include "ui/onboarding/PermissionWalkthrough.h"
#include "ArtworkProbes.h"
#include "support/FindWidget.h"
#include "support/KitFixture.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/KitLabel.h"
#include "ui/onboarding/WalkthroughPicture.h"
#include "ui/onboarding/WalkthroughSidebar.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace std::chrono_literals;

const QString waiting =
    QStringLiteral("Turn on Quibrel, then return here. We will check the permission automatically.");

QColor page(bool dark)
{
    return dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(Qt::white);
}

struct ScaleCase
{
    QSize box;
    QRectF canvas;
};

void PrintTo(const ScaleCase& c, std::ostream* out)
{
    *out << c.box.width() << " x " << c.box.height();
}

class PermissionWalkthroughTest : public KitFixture
{
protected:
    void pass(std::chrono::milliseconds span) { passVirtualTime(*clock, span); }

    static WalkthroughPicture* pictureOf(const PermissionWalkthrough& walkthrough)
    {
        return find<WalkthroughPicture>(&walkthrough, QStringLiteral("permission-walkthrough-picture"));
    }

    static QString statusText(const PermissionWalkthrough& walkthrough)
    {
        return find<KitLabel>(&walkthrough, QStringLiteral("permission-walkthrough-status"))->text();
    }

    bool animating(const PermissionWalkthrough& walkthrough)
    {
        return environment.ticker().isRunning(pictureOf(walkthrough));
    }

    // Renders the picture of `walkthrough` over the page colour.
    static QImage picture(PermissionWalkthrough& walkthrough, bool dark = false)
    {
        return renderOver(*pictureOf(walkthrough), page(dark));
    }

    // A walkthrough whose picture is drawn at scale 1 (a 720 × 620 box); its loop starts now.
    static std::unique_ptr<PermissionWalkthrough> fullSize(bool microphone, bool granted)
    {
        auto walkthrough = std::make_unique<PermissionWalkthrough>(microphone, granted, false);
        walkthrough->resize(720, 760);
        pictureOf(*walkthrough)->setFixedHeight(620);
        walkthrough->show();
        QCoreApplication::processEvents();
        return walkthrough;
    }

    // Moves on until the loop that started at `start` is `p` seconds old (from below).
    void passTo(Clock::Duration start, double p)
    {
        const double now = std::chrono::duration<double>(environment.now() - start).count();
        pass(std::chrono::milliseconds(std::lround((p - now) * 1000)));
    }

    // The pixels of the arrow's black body within `area` of a light picture; 0 while the pointer
    // is hidden (nothing else in the picture is drawn that dark).
    static int pointerPixels(const QImage& image, const QRect& area)
    {
        int black = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                black += image.pixelColor(x, y).lightness() < 20 ? 1 : 0;
            }
        }
        return black;
    }
    static int pointerPixels(const QImage& image) { return pointerPixels(image, image.rect()); }
    // Where the pointer's box starts and rests at scale 1.
    static QRect pointerAt(QPointF corner) { return QRectF(corner, QSizeF(38, 40)).toAlignedRect(); }

    // How far the switch of a light picture at scale 1 is on its way to on (0 off, 1 on), read from
    // its track's colour just above the knob, which mixes the off grey into the walkthrough blue.
    static double switchShare(const QImage& image)
    {
        const double off = 0xC9;
        const double on = 0.04 * 255;
        return (off - image.pixelColor(660, 111).red()) / (off - on);
    }

    static QColor blue() { return QColor::fromRgbF(0.04f, 0.49f, 1.0f); }
};

TEST_F(PermissionWalkthroughTest, LoopsAtMost60FramesASecondWhileWaiting)
{
    const Clock::Duration start = environment.now();
    auto walkthrough = fullSize(false, false);
    WalkthroughPicture& shown = *pictureOf(*walkthrough);
    EXPECT_TRUE(animating(*walkthrough));
    QCoreApplication::processEvents();
    PaintCount count(&shown);
    pass(1000ms);
    EXPECT_GE(count.paints, 59);
    EXPECT_LE(count.paints, 60);

    // The switch turns on over 0.16 s from the first frame at 2.2, eased.
    passTo(start, 2.2);
    EXPECT_NEAR(switchShare(picture(*walkthrough)), 0, 0.01);
    pass(80ms);
    const double midway = switchShare(picture(*walkthrough));
    EXPECT_GT(midway, 0.3);
    EXPECT_LT(midway, 0.7);
    pass(100ms);
    EXPECT_NEAR(switchShare(picture(*walkthrough)), 1, 0.01);
    // And off again from 5.1.
    passTo(start, 5.2);
    EXPECT_LT(switchShare(picture(*walkthrough)), 0.97);
    pass(100ms);
    EXPECT_NEAR(switchShare(picture(*walkthrough)), 0, 0.01);

    // Showing it again does not restart the loop: 3.3 s into the next loop the pointer rests on the
    // switch turned on, where a new loop would hide it.
    passTo(start, 5.6 + 3.0);
    walkthrough->hide();
    EXPECT_FALSE(animating(*walkthrough));
    pass(300ms);
    walkthrough->show();
    EXPECT_TRUE(animating(*walkthrough));
    const QImage again = picture(*walkthrough);
    EXPECT_GT(pointerPixels(again, pointerAt(WalkthroughLoop::pointerRest)), 10);
    EXPECT_NEAR(switchShare(again), 1, 0.01);
}

TEST_F(PermissionWalkthroughTest, GrantedShowsTheSwitchOnAndStopsWithTheValueUnchanged)
{
    const Clock::Duration start = environment.now();
    auto walkthrough = fullSize(true, false);
    passTo(start, 1.0);
    ASSERT_GT(pointerPixels(picture(*walkthrough)), 10);
    walkthrough->setGranted(true);
    WalkthroughPicture& shown = *pictureOf(*walkthrough);
    EXPECT_FALSE(animating(*walkthrough));
    const QImage still = picture(*walkthrough);
    EXPECT_NEAR(switchShare(still), 1, 0.01);
    EXPECT_EQ(pointerPixels(still), 0);

    PaintCount count(&shown);
    pass(1000ms);
    EXPECT_EQ(count.paints, 0);
    EXPECT_EQ(clock->pendingSleepers(), 0);
    EXPECT_EQ(differingPixels(picture(*walkthrough), still), 0);

    EXPECT_EQ(statusText(*walkthrough), QStringLiteral("Permissions are ready. Continue when you are ready."));
    EXPECT_EQ(walkthrough->accessibleValue(), waiting);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(walkthrough.get());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Microphone"));
    EXPECT_EQ(element->text(QAccessible::Value), waiting);
    EXPECT_EQ(element->childCount(), 0);

    // Waiting again restarts the loop, pointer hidden at first where the old loop, 2 s old, would show it.
    walkthrough->setGranted(false);
    const Clock::Duration restarted = environment.now();
    EXPECT_TRUE(animating(*walkthrough));
    EXPECT_EQ(pointerPixels(picture(*walkthrough)), 0);
    EXPECT_EQ(statusText(*walkthrough), waiting);
    passTo(restarted, 0.31);
    EXPECT_GT(pointerPixels(picture(*walkthrough), pointerAt(WalkthroughLoop::pointerStart)), 10);
}

TEST_F(PermissionWalkthroughTest, ReduceMotionShowsAStillPictureWithTheSwitchOff)
{
    source->setReduceMotion(true);
    PermissionWalkthrough walkthrough(false, false, true);
    walkthrough.resize(400, 300);
    walkthrough.show();
    WalkthroughPicture& shown = *pictureOf(walkthrough);
    EXPECT_EQ(shown.height(), 210);
    EXPECT_FALSE(animating(walkthrough));
    QCoreApplication::processEvents();
    PaintCount count(&shown);
    pass(3000ms);
    EXPECT_EQ(count.paints, 0);
    const QImage still = picture(walkthrough);
    EXPECT_EQ(statusText(walkthrough), waiting);

    // Motion allowed again: the loop runs.
    source->setReduceMotion(false);
    EXPECT_TRUE(animating(walkthrough));
    // The still picture is the loop's start, the pointer hidden and the switch off, where 3 s of a
    // running loop would show both.
    const Clock::Duration started = environment.now();
    PermissionWalkthrough starting(false, false, true);
    starting.resize(400, 300);
    starting.show();
    EXPECT_EQ(differingPixels(picture(starting), still), 0);
    passTo(started, 3.0);
    EXPECT_GT(differingPixels(picture(starting), still), 100);
}

TEST_F(PermissionWalkthroughTest, ThePaneChangingRestartsTheLoopHidingThePointer)
{
    const Clock::Duration start = environment.now();
    auto walkthrough = fullSize(false, false);
    passTo(start, 3.0);
    EXPECT_GT(pointerPixels(picture(*walkthrough), pointerAt(WalkthroughLoop::pointerRest)), 10);
    EXPECT_EQ(walkthrough->accessibleName(), QStringLiteral("Accessibility"));

    walkthrough->setMicrophone(true);
    const Clock::Duration restarted = environment.now();
    EXPECT_EQ(walkthrough->accessibleName(), QStringLiteral("Microphone"));
    EXPECT_EQ(pointerPixels(picture(*walkthrough)), 0);
    pass(290ms);
    EXPECT_EQ(pointerPixels(picture(*walkthrough)), 0);
    pass(20ms);
    EXPECT_GT(pointerPixels(picture(*walkthrough), pointerAt(WalkthroughLoop::pointerStart)), 10);
    // The same pane again changes nothing: the pointer stays.
    walkthrough->setMicrophone(true);
    EXPECT_GT(pointerPixels(picture(*walkthrough), pointerAt(WalkthroughLoop::pointerStart)), 10);
    passTo(restarted, 3.0);
    EXPECT_GT(pointerPixels(picture(*walkthrough), pointerAt(WalkthroughLoop::pointerRest)), 10);
}

class WalkthroughScaleTest : public PermissionWalkthroughTest, public ::testing::WithParamInterface<ScaleCase>
{
};

TEST_P(WalkthroughScaleTest, TheScaledWindowIsCentredInItsBox)
{
    const ScaleCase& c = GetParam();
    // Drawn over a dark page, from which neither the light window nor its shadow can be mistaken.
    const QColor window(0xF4, 0xF4, 0xF4);
    PermissionWalkthrough walkthrough(false, true, false);
    walkthrough.resize(c.box.width(), c.box.height() + 120);
    pictureOf(walkthrough)->setFixedHeight(c.box.height());
    walkthrough.show();
    const QImage image = picture(walkthrough, true);
    ASSERT_EQ(image.size(), c.box);
    const auto near = [&](int x, int y) { return pixelNear(image, x, y, window, 2); };
    // Across the window's middle, and down 10 canvas pixels inside its trailing edge.
    const int row = int(c.canvas.center().y());
    const int column = int(c.canvas.right() - 10 * c.canvas.width() / 720);
    int left = 0;
    while (left < image.width() && !near(left, row)) {
        ++left;
    }
    int right = image.width() - 1;
    while (right > 0 && !near(right, row)) {
        --right;
    }
    int top = 0;
    while (top < image.height() && !near(column, top)) {
        ++top;
    }
    int bottom = image.height() - 1;
    while (bottom > 0 && !near(column, bottom)) {
        --bottom;
    }
    // The window's first and last pixels of its own colour lie within its rim, 3 pixels at most.
    EXPECT_NEAR(left, c.canvas.left(), 3.1);
    EXPECT_NEAR(right + 1, c.canvas.right(), 3.1);
    EXPECT_NEAR(top, c.canvas.top(), 3.1);
    EXPECT_NEAR(bottom + 1, c.canvas.bottom(), 3.1);
}

INSTANTIATE_TEST_SUITE_P(Boxes, WalkthroughScaleTest,
                         ::testing::Values(ScaleCase{{600, 280}, {137.4, 0, 325.2, 280}},
                                           ScaleCase{{216, 280}, {0, 47, 216, 186}},
                                           ScaleCase{{720, 620}, {0, 0, 720, 620}},
                                           ScaleCase{{1440, 620}, {360, 0, 720, 620}}));

TEST_F(PermissionWalkthroughTest, IgnoresThePointer)
{
    QWidget window;
    window.resize(640, 460);
    auto* walkthrough = new PermissionWalkthrough(false, false, false, &window);
    walkthrough->setGeometry(0, 0, 640, 460);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.childAt(320, 140), nullptr);
    EXPECT_EQ(window.childAt(320, 320), nullptr);
    EXPECT_EQ(walkthrough->focusPolicy(), Qt::NoFocus);
}

TEST_F(PermissionWalkthroughTest, PanesDifferOnlyInTheirCardAndShareTheSidebar)
{
    for (const bool dark : {false, true}) {
        source->setColorScheme(dark ? AppearanceSource::ColorScheme::dark : AppearanceSource::ColorScheme::light);
        SCOPED_TRACE(dark ? "dark" : "light");
        auto accessibility = fullSize(false, true);
        auto microphone = fullSize(true, true);
        const QImage a = picture(*accessibility, dark);
        const QImage m = picture(*microphone, dark);

        // The add/remove bar under the application row, only on the accessibility pane.
        const QColor band = dark ? QColor(0x35, 0x3B, 0x3F) : QColor(0xF6, 0xF6, 0xF6);
        const QColor pane = dark ? QColor(0x23, 0x29, 0x2D) : QColor(0xF4, 0xF4, 0xF4);
        EXPECT_TRUE(pixelNear(a, 500, 150, band, 0));
        EXPECT_TRUE(pixelNear(m, 500, 150, pane, 0));
        // The card's white (or dark) surface above both.
        const QColor card = dark ? QColor(0x29, 0x2F, 0x33) : QColor(Qt::white);
        EXPECT_TRUE(pixelNear(a, 500, 120, card, 1));
        EXPECT_TRUE(pixelNear(m, 500, 120, card, 1));

        // The sidebar column is the same to the pixel.
        EXPECT_EQ(differingPixels(a.copy(0, 0, 230, 620), m.copy(0, 0, 230, 620)), 0);
        // Row 8, "Privacy", is filled with the selection blue at its trailing end.
        const QRectF row8 = WalkthroughSidebar::rowRect(7, 604).translated(8, 8);
        EXPECT_TRUE(pixelNear(a, int(row8.right() - 12), int(row8.center().y()), QColor(0x08, 0x65, 0xD5), 1));
        EXPECT_FALSE(pixelNear(a, int(row8.right() - 12), int(row8.top() - 4), QColor(0x08, 0x65, 0xD5), 40));
        // The window's background and its title.
        EXPECT_TRUE(pixelNear(a, 400, 600, pane, 1));
        EXPECT_EQ(accessibility->accessibleName(), QStringLiteral("Accessibility"));
    }
    source->setColorScheme(AppearanceSource::ColorScheme::light);
}

TEST_F(PermissionWalkthroughTest, ThePointerRestsOnTheSwitchTurnedOn)
{
    const Clock::Duration start = environment.now();
    auto walkthrough = fullSize(false, false);
    // The switch track and knob at scale 1 (the card row's switch at the trailing end).
    const QPointF trackLeft(658, 118);
    const QPointF knob(686, 118);

    passTo(start, 1.0);
    const QImage gliding = picture(*walkthrough);
    const QColor off(0xC9, 0xC9, 0xCB);
    EXPECT_TRUE(pixelNear(gliding, int(trackLeft.x()), int(trackLeft.y()), Qt::white, 2)) << "knob left";
    EXPECT_TRUE(pixelNear(gliding, int(knob.x()), int(knob.y()), off, 2)) << "track off";

    passTo(start, 3.0);
    const QImage pressedOn = picture(*walkthrough);
    EXPECT_TRUE(pixelNear(pressedOn, int(trackLeft.x()), int(trackLeft.y()), blue(), 2)) << "track blue";
    EXPECT_TRUE(pixelNear(pressedOn, int(knob.x()), int(knob.y()), QColor(0xE4, 0xEF, 0xFF), 2)) << "knob right";
    // The arrow's tip lies on the switch: its black body just below and right of the tip.
    int black = 0;
    for (int y = 110; y < 127; ++y) {
        for (int x = 654; x < 690; ++x) {
            black += pressedOn.pixelColor(x, y).lightness() < 40 ? 1 : 0;
        }
    }
    EXPECT_GT(black, 10);
    // The whole pointer is drawn in its box at rest.
    const int pointer = pointerPixels(pressedOn);
    EXPECT_GT(pointer, 50);
    EXPECT_EQ(pointerPixels(pressedOn, pointerAt(WalkthroughLoop::pointerRest)), pointer);
}

TEST_F(PermissionWalkthroughTest, ScreenshotsOfTheLoopAndTheStillStates)
{
    const auto shoot = [this](PermissionWalkthrough& walkthrough, const QString& name) {
        screenshotsInLightAndDark(walkthrough, *source, name, page);
    };
    {
        const Clock::Duration start = environment.now();
        PermissionWalkthrough walkthrough(false, false, false);
        walkthrough.resize(600, 400);
        walkthrough.show();
        passTo(start, 1.0);
        shoot(walkthrough, QStringLiteral("walkthrough-p1"));
        passTo(start, 2.25);
        shoot(walkthrough, QStringLiteral("walkthrough-pressed"));
        passTo(start, 3.0);
        shoot(walkthrough, QStringLiteral("walkthrough-p3"));
    }
    {
        const Clock::Duration start = environment.now();
        auto walkthrough = fullSize(true, false);
        passTo(start, 3.0);
        shoot(*walkthrough, QStringLiteral("walkthrough-full-microphone-p3"));
    }
    {
        PermissionWalkthrough walkthrough(true, true, true);
        walkthrough.resize(216, 340);
        walkthrough.show();
        shoot(walkthrough, QStringLiteral("walkthrough-narrow-granted"));
        EXPECT_EQ(pictureOf(walkthrough)->height(), 210);
    }
}

} // namespace
