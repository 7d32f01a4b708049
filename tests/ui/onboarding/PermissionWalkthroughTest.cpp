#include "ui/onboarding/PermissionWalkthrough.h"
#include "ArtworkProbes.h"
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
using Frame = WalkthroughPicture::Frame;

const QString waiting =
    QStringLiteral("Turn on Quibrel, then return here. We will check the permission automatically.");

QColor page(bool dark)
{
    return dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(Qt::white);
}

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
    const Frame frame = WalkthroughPicture::frame(c.p);
    EXPECT_EQ(frame.switchOn, c.switchOn);
    EXPECT_EQ(frame.pointerOpacity, c.pointerShown ? 1 : 0);
    EXPECT_EQ(frame.pressed, c.pressed);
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

TEST(WalkthroughPhaseTest, WrapsEvery5Point6SecondsKeepingTheSign)
{
    EXPECT_NEAR(WalkthroughPicture::phase(1.0), 1.0, 1e-12);
    EXPECT_NEAR(WalkthroughPicture::phase(5.6 + 2.2), 2.2, 1e-9);
    EXPECT_NEAR(WalkthroughPicture::phase(3 * 5.6 + 0.1), 0.1, 1e-9);
    EXPECT_NEAR(WalkthroughPicture::phase(-1.0), -1.0, 1e-12);
    EXPECT_NEAR(WalkthroughPicture::phase(-5.6 - 2.0), -2.0, 1e-9);
}

struct ScaleCase
{
    QSizeF box;
    QRectF canvas;
};

class WalkthroughScaleTest : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P(WalkthroughScaleTest, TheCanvasIsScaledToFitAndCentred)
{
    const ScaleCase& c = GetParam();
    const QRectF placed = WalkthroughPicture::canvasRect(c.box);
    EXPECT_NEAR(placed.left(), c.canvas.left(), 0.5);
    EXPECT_NEAR(placed.top(), c.canvas.top(), 0.5);
    EXPECT_NEAR(placed.width(), c.canvas.width(), 0.5);
    EXPECT_NEAR(placed.height(), c.canvas.height(), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Boxes, WalkthroughScaleTest,
                         ::testing::Values(ScaleCase{{600, 280}, {137.4, 0, 325.2, 280}},
                                           ScaleCase{{216, 280}, {0, 47, 216, 186}},
                                           ScaleCase{{720, 620}, {0, 0, 720, 620}},
                                           ScaleCase{{1440, 620}, {360, 0, 720, 620}}));

class PermissionWalkthroughTest : public KitFixture
{
protected:
    void pass(std::chrono::milliseconds span) { passVirtualTime(*clock, span); }

    // Renders the picture of `walkthrough` over the page colour.
    static QImage picture(PermissionWalkthrough& walkthrough, bool dark = false)
    {
        return renderOver(*walkthrough.picture(), page(dark));
    }

    // A walkthrough whose picture is drawn at scale 1 (a 720 × 620 box).
    static std::unique_ptr<PermissionWalkthrough> fullSize(bool microphone, bool granted)
    {
        auto walkthrough = std::make_unique<PermissionWalkthrough>(microphone, granted, false);
        walkthrough->resize(720, 760);
        walkthrough->picture()->setFixedHeight(620);
        walkthrough->show();
        QCoreApplication::processEvents();
        return walkthrough;
    }

    double phaseNow(const WalkthroughPicture& shown) const
    {
        return std::chrono::duration<double>(environment.now() - shown.epoch()).count();
    }

    // Moves on until the loop is at phase `p` (from below).
    void passTo(const WalkthroughPicture& shown, double p)
    {
        const double now = phaseNow(shown);
        pass(std::chrono::milliseconds(std::lround((p - now) * 1000)));
    }

    static QColor blue() { return QColor::fromRgbF(0.04f, 0.49f, 1.0f); }
};

TEST_F(PermissionWalkthroughTest, LoopsAtMost60FramesASecondWhileWaiting)
{
    PermissionWalkthrough walkthrough(false, false, false);
    walkthrough.resize(600, 400);
    walkthrough.show();
    WalkthroughPicture& shown = *walkthrough.picture();
    EXPECT_TRUE(environment.ticker().isRunning(&shown));
    QCoreApplication::processEvents();
    PaintCount count(&shown);
    pass(1000ms);
    EXPECT_GE(count.paints, 59);
    EXPECT_LE(count.paints, 60);

    // The switch turns on over 0.16 s from the first frame at 2.2, eased.
    passTo(shown, 2.2);
    picture(walkthrough);
    EXPECT_EQ(shown.switchValue(environment.now()), 0);
    pass(80ms);
    picture(walkthrough);
    const double midway = shown.switchValue(environment.now());
    EXPECT_GT(midway, 0.3);
    EXPECT_LT(midway, 0.7);
    pass(100ms);
    EXPECT_EQ(shown.switchValue(environment.now()), 1);
    // And off again from 5.1.
    passTo(shown, 5.2);
    EXPECT_LT(shown.switchValue(environment.now()), 1);
    pass(100ms);
    EXPECT_EQ(shown.switchValue(environment.now()), 0);

    // Showing it again does not restart the loop.
    const Clock::Duration epoch = shown.epoch();
    walkthrough.hide();
    EXPECT_FALSE(environment.ticker().isRunning(&shown));
    pass(300ms);
    walkthrough.show();
    EXPECT_EQ(shown.epoch(), epoch);
    EXPECT_TRUE(environment.ticker().isRunning(&shown));
}

TEST_F(PermissionWalkthroughTest, GrantedShowsTheSwitchOnAndStopsWithTheValueUnchanged)
{
    PermissionWalkthrough walkthrough(true, false, false);
    walkthrough.resize(600, 400);
    walkthrough.show();
    passTo(*walkthrough.picture(), 1.0);
    walkthrough.setGranted(true);
    WalkthroughPicture& shown = *walkthrough.picture();
    EXPECT_FALSE(environment.ticker().isRunning(&shown));
    const QImage still = picture(walkthrough);
    EXPECT_EQ(shown.switchValue(environment.now()), 1);
    const Frame frame = shown.frameAt(environment.now());
    EXPECT_TRUE(frame.switchOn);
    EXPECT_EQ(frame.pointerOpacity, 0);

    PaintCount count(&shown);
    pass(1000ms);
    EXPECT_EQ(count.paints, 0);
    EXPECT_EQ(clock->pendingSleepers(), 0);
    EXPECT_EQ(differingPixels(picture(walkthrough), still), 0);

    EXPECT_EQ(walkthrough.statusLabel()->text(), QStringLiteral("Permissions are ready. Continue when you are ready."));
    EXPECT_EQ(walkthrough.accessibleValue(), waiting);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&walkthrough);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Microphone"));
    EXPECT_EQ(element->text(QAccessible::Value), waiting);
    EXPECT_EQ(element->childCount(), 0);

    // Waiting again restarts the loop, pointer hidden at first.
    walkthrough.setGranted(false);
    EXPECT_TRUE(environment.ticker().isRunning(&shown));
    EXPECT_EQ(shown.epoch(), environment.now());
    EXPECT_EQ(walkthrough.statusLabel()->text(), waiting);
}

TEST_F(PermissionWalkthroughTest, ReduceMotionShowsAStillPictureWithTheSwitchOff)
{
    source->setReduceMotion(true);
    PermissionWalkthrough walkthrough(false, false, true);
    walkthrough.resize(400, 300);
    walkthrough.show();
    WalkthroughPicture& shown = *walkthrough.picture();
    EXPECT_EQ(shown.height(), 210);
    EXPECT_FALSE(environment.ticker().isRunning(&shown));
    QCoreApplication::processEvents();
    PaintCount count(&shown);
    pass(3000ms);
    EXPECT_EQ(count.paints, 0);
    const Frame frame = shown.frameAt(environment.now());
    EXPECT_FALSE(frame.switchOn);
    EXPECT_EQ(frame.pointerOpacity, 0);
    EXPECT_EQ(shown.switchValue(environment.now()), 0);
    EXPECT_EQ(walkthrough.statusLabel()->text(), waiting);

    // Motion allowed again: the loop runs.
    source->setReduceMotion(false);
    EXPECT_TRUE(environment.ticker().isRunning(&shown));
}

TEST_F(PermissionWalkthroughTest, ThePaneChangingRestartsTheLoopHidingThePointer)
{
    PermissionWalkthrough walkthrough(false, false, false);
    walkthrough.resize(600, 400);
    walkthrough.show();
    WalkthroughPicture& shown = *walkthrough.picture();
    passTo(shown, 3.0);
    EXPECT_EQ(shown.frameAt(environment.now()).pointerOpacity, 1);
    EXPECT_EQ(walkthrough.accessibleName(), QStringLiteral("Accessibility"));

    walkthrough.setMicrophone(true);
    EXPECT_EQ(shown.epoch(), environment.now());
    EXPECT_EQ(walkthrough.accessibleName(), QStringLiteral("Microphone"));
    EXPECT_EQ(shown.frameAt(environment.now()).pointerOpacity, 0);
    pass(290ms);
    EXPECT_EQ(shown.frameAt(environment.now()).pointerOpacity, 0);
    pass(20ms);
    EXPECT_EQ(shown.frameAt(environment.now()).pointerOpacity, 1);
    // The same pane again changes nothing.
    const Clock::Duration epoch = shown.epoch();
    walkthrough.setMicrophone(true);
    EXPECT_EQ(shown.epoch(), epoch);
}

TEST_F(PermissionWalkthroughTest, TheClockSetBackHidesThePointerUntilTheEpoch)
{
    PermissionWalkthrough walkthrough(false, false, false);
    WalkthroughPicture& shown = *walkthrough.picture();
    const Frame before = shown.frameAt(shown.epoch() - 1500ms);
    EXPECT_EQ(before.pointerOpacity, 0);
    EXPECT_FALSE(before.switchOn);
    EXPECT_EQ(before.pointer, WalkthroughPicture::pointerStart);
}

TEST_F(PermissionWalkthroughTest, TheScaledWindowIsCentredInItsBox)
{
    // Drawn over a dark page, from which neither the light window nor its shadow can be mistaken.
    const QColor window(0xF4, 0xF4, 0xF4);
    const auto near = [&](const QImage& image, int x, int y) { return pixelNear(image, x, y, window, 2); };
    {
        // s = 0.452: the canvas is 325 × 280 from x 137.5.
        PermissionWalkthrough walkthrough(false, true, false);
        walkthrough.resize(600, 400);
        walkthrough.show();
        const QImage image = picture(walkthrough, true);
        ASSERT_EQ(image.size(), QSize(600, 280));
        int left = 0;
        while (left < 600 && !near(image, left, 140)) {
            ++left;
        }
        EXPECT_GE(left, 137);
        EXPECT_LE(left, 140);
        int right = 599;
        while (right > 0 && !near(image, right, 140)) {
            --right;
        }
        EXPECT_GE(right, 459);
        EXPECT_LE(right, 462);
    }
    {
        // s = 0.3: the canvas is 216 × 186 from y 47.
        PermissionWalkthrough walkthrough(false, true, false);
        walkthrough.resize(216, 400);
        walkthrough.show();
        const QImage image = picture(walkthrough, true);
        ASSERT_EQ(image.size(), QSize(216, 280));
        int top = 0;
        while (top < 280 && !near(image, 205, top)) {
            ++top;
        }
        EXPECT_GE(top, 47);
        EXPECT_LE(top, 49);
        int bottom = 279;
        while (bottom > 0 && !near(image, 205, bottom)) {
            --bottom;
        }
        EXPECT_GE(bottom, 230);
        EXPECT_LE(bottom, 233);
    }
}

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
    auto walkthrough = fullSize(false, false);
    WalkthroughPicture& shown = *walkthrough->picture();
    // The switch track and knob at scale 1 (the card row's switch at the trailing end).
    const QPointF trackLeft(658, 118);
    const QPointF knob(686, 118);

    passTo(shown, 1.0);
    const QImage gliding = picture(*walkthrough);
    const QColor off(0xC9, 0xC9, 0xCB);
    EXPECT_TRUE(pixelNear(gliding, int(trackLeft.x()), int(trackLeft.y()), Qt::white, 2)) << "knob left";
    EXPECT_TRUE(pixelNear(gliding, int(knob.x()), int(knob.y()), off, 2)) << "track off";

    passTo(shown, 3.0);
    const QImage pressedOn = picture(*walkthrough);
    EXPECT_TRUE(pixelNear(pressedOn, int(trackLeft.x()), int(trackLeft.y()), blue(), 2)) << "track blue";
    EXPECT_TRUE(pixelNear(pressedOn, int(knob.x()), int(knob.y()), QColor(0xE4, 0xEF, 0xFF), 2)) << "knob right";
    // The arrow's tip lies on the switch: its black body just below and right of the tip.
    const Frame frame = shown.frameAt(environment.now());
    EXPECT_EQ(frame.pointer, WalkthroughPicture::pointerRest);
    int black = 0;
    for (int y = 110; y < 127; ++y) {
        for (int x = 654; x < 690; ++x) {
            black += pressedOn.pixelColor(x, y).lightness() < 40 ? 1 : 0;
        }
    }
    EXPECT_GT(black, 10);
}

TEST_F(PermissionWalkthroughTest, ScreenshotsOfTheLoopAndTheStillStates)
{
    const auto shoot = [this](PermissionWalkthrough& walkthrough, const QString& name) {
        screenshotsInLightAndDark(walkthrough, *source, name, page);
    };
    {
        PermissionWalkthrough walkthrough(false, false, false);
        walkthrough.resize(600, 400);
        walkthrough.show();
        passTo(*walkthrough.picture(), 1.0);
        shoot(walkthrough, QStringLiteral("walkthrough-p1"));
        passTo(*walkthrough.picture(), 2.25);
        shoot(walkthrough, QStringLiteral("walkthrough-pressed"));
        passTo(*walkthrough.picture(), 3.0);
        shoot(walkthrough, QStringLiteral("walkthrough-p3"));
    }
    {
        auto walkthrough = fullSize(true, false);
        passTo(*walkthrough->picture(), 3.0);
        shoot(*walkthrough, QStringLiteral("walkthrough-full-microphone-p3"));
    }
    {
        PermissionWalkthrough walkthrough(true, true, true);
        walkthrough.resize(216, 340);
        walkthrough.show();
        shoot(walkthrough, QStringLiteral("walkthrough-narrow-granted"));
        EXPECT_EQ(walkthrough.picture()->height(), 210);
    }
}

} // namespace
