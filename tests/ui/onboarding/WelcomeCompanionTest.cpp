/*
 * Checks a jointed figure from its geometry up to its pixels. A pose is a set of plain fields on
 * the companion; the limb getters turn them into a size, offset, angle, anchor and tilt, a
 * transform places the limb, and painting draws the result. The tests follow that path: placement
 * rules first, then the limb figures for a table of poses, then where the limb ends land, and last
 * the colours at points worked out with the same geometry. Coordinates have their origin at the
 * centre of the figure's frame, y grows downward and positive angles turn clockwise.
 */
#include "ui/onboarding/WelcomeCompanion.h"
#include "support/KitFixture.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "ui/onboarding/ArtPlacement.h"
#include "ui/onboarding/OnboardingPalette.h"

#include <QPainter>
#include <QtMath>

#include <gtest/gtest.h>

#include <functional>

namespace {

using ArtPlacement::Anchor;

::testing::AssertionResult near(QPointF actual, QPointF expected, qreal tolerance = 0.01)
{
    // Compares the straight distance between the points, not x and y separately, so the tolerance
    // is a radius.
    if (QLineF(actual, expected).length() <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x() << ", " << actual.y() << "), expected (" << expected.x()
                                         << ", " << expected.y() << ")";
}

// The point `length` along the direction that points down at 0° and turns clockwise by `degrees`.
QPointF along(QPointF from, qreal length, qreal degrees)
{
    // A negative length goes the opposite way, which is how the raised arm is followed upward from
    // its foot. From (60, 21.5), -59 at 43° gives about (100.2, -21.7).
    const qreal a = qDegreesToRadians(degrees);
    return from + length * QPointF(-std::sin(a), std::cos(a));
}

// Element coordinates run from (0, 0) to the size. Unturned, the element's middle lands on the
// offset: for 20 × 40 and (5, 7), the corner (0, 0) goes to (5 - 10, 7 - 20) = (-5, -13).
TEST(ArtPlacementTest, TurnsClockwiseAboutTheAnchorThenOffsets)
{
    const QSizeF size(20, 40);
    // Unturned: centred on the frame's origin, then moved.
    EXPECT_TRUE(near(ArtPlacement::place(size, {5, 7}).map(QPointF(0, 0)), {-5, -13}));
    // A quarter turn clockwise about the bottom: the element now points to the right of its foot.
    const QTransform turned = ArtPlacement::place(size, {0, 0}, 90, Anchor::bottom);
    // The foot is the pivot and keeps its unturned place, half the height below the origin.
    EXPECT_TRUE(near(turned.map(QPointF(10, 40)), {0, 20}));
    // The top lies 40 above the foot; a quarter turn clockwise swings that to 40 on its right,
    // from (0, 20) to (40, 20).
    EXPECT_TRUE(near(turned.map(QPointF(10, 0)), {40, 20}));
    // About the top, the top stays and the bottom swings to the left.
    const QTransform hanging = ArtPlacement::place(size, {0, 0}, 90, Anchor::top);
    EXPECT_TRUE(near(hanging.map(QPointF(10, 0)), {0, -20}));
    // The bottom lies 40 below the pivot at (0, -20), so the same turn carries it 40 to the left.
    EXPECT_TRUE(near(hanging.map(QPointF(10, 40)), {-40, -20}));
    // About the centre.
    EXPECT_TRUE(near(ArtPlacement::place(size, {0, 0}, 180).map(QPointF(10, 0)), {0, 20}));
}

// The last argument of place() is a tilt: degrees about the horizontal axis through the anchor,
// then the strength of the perspective. With the anchor at the top, a positive angle sends the
// bottom edge away from the viewer.
TEST(ArtPlacementTest, TiltInDepthKeepsTheTopEdgeAndForeshortensTheRest)
{
    const QSizeF size(27, 37);
    const QTransform flat = ArtPlacement::place(size, {0, 0});
    const QTransform tilted = ArtPlacement::place(size, {0, 0}, 0, Anchor::top, {25, 0.35});
    const QTransform steeper = ArtPlacement::place(size, {0, 0}, 0, Anchor::top, {25, 0.7});
    // The top edge does not move.
    EXPECT_TRUE(near(tilted.map(QPointF(0, 0)), flat.map(QPointF(0, 0))));
    // Both ends are checked, because a tilt about the top must leave the edge's width unchanged as
    // well as its position.
    EXPECT_TRUE(near(tilted.map(QPointF(27, 0)), flat.map(QPointF(27, 0))));
    // The bottom edge comes up, more than cos 25° alone, and narrows in perspective.
    const QPointF left = tilted.map(QPointF(0, 37));
    const QPointF right = tilted.map(QPointF(27, 37));
    // The fixed top edge is at y = -18.5, so adding 18.5 gives the visible height. Turning alone
    // would leave 37 × cos 25°, about 33.5; perspective has to shorten it further.
    EXPECT_LT(left.y() + 18.5, 37 * std::cos(qDegreesToRadians(25.0)));
    EXPECT_LT(right.x() - left.x(), 27);
    // At the same angle, doubling the perspective from 0.35 to 0.7 must narrow the bottom edge
    // more.
    EXPECT_LT(steeper.map(QPointF(27, 37)).x() - steeper.map(QPointF(0, 37)).x(), right.x() - left.x());
    // Turning the other way tilts the bottom toward the viewer: it widens.
    const QTransform back = ArtPlacement::place(size, {0, 0}, 0, Anchor::top, {-25, 0.35});
    EXPECT_GT(back.map(QPointF(27, 37)).x() - back.map(QPointF(0, 37)).x(), 27);
}

// The figures expected of one limb. The perspective is not among them, because it depends on the
// kind of limb and not on the pose.
struct LimbExpectation
{
    QSizeF size;
    // The limb's centre before turning, in the figure's frame. An anchor other than the centre
    // moves the centre once the limb is turned.
    QPointF offset;
    qreal degrees;
    Anchor anchor;
    qreal tilt;
};

struct PoseCase
{
    const char* name;
    // Changes a default companion, so a case names just the fields that matter to it.
    std::function<void(WelcomeCompanion&)> pose;
    LimbExpectation leftLeg;
    LimbExpectation rightLeg;
    LimbExpectation leftArm;
    LimbExpectation rightArm;
};

void PrintTo(const PoseCase& c, std::ostream* out)
{
    *out << c.name;
}

class CompanionPoseTest : public ::testing::TestWithParam<PoseCase>
{
};

// Names the limb in the trace, so that a failure in one of the four calls can be told apart.
void expectLimb(const WelcomeCompanion::Limb& limb, const LimbExpectation& expected, qreal perspective,
                const char* which)
{
    SCOPED_TRACE(which);
    EXPECT_EQ(limb.size, expected.size);
    EXPECT_TRUE(near(limb.offset, expected.offset, 1e-9));
    EXPECT_DOUBLE_EQ(limb.degrees, expected.degrees);
    EXPECT_EQ(limb.anchor, expected.anchor);
    EXPECT_DOUBLE_EQ(limb.tilt.degrees, expected.tilt);
    EXPECT_DOUBLE_EQ(limb.tilt.perspective, perspective);
}

TEST_P(CompanionPoseTest, LimbsFollowThePose)
{
    WelcomeCompanion companion;
    GetParam().pose(companion);
    // The legs use a stronger perspective, 0.35, than the arms, 0.25, in the poses of the table.
    expectLimb(companion.leftLeg(), GetParam().leftLeg, 0.35, "left leg");
    expectLimb(companion.rightLeg(), GetParam().rightLeg, 0.35, "right leg");
    expectLimb(companion.leftArm(), GetParam().leftArm, 0.25, "left arm");
    expectLimb(companion.rightArm(), GetParam().rightArm, 0.25, "right arm");
}

// Standing legs splay outward, 17° on the left and -20° on the right; walking legs hang straight
// and move by stride and tilt instead. The tops are the pivots in both.
const LimbExpectation standingLeftLeg{{27, 37}, {-28, 70}, 17, Anchor::top, 0};
const LimbExpectation standingRightLeg{{27, 37}, {29, 70}, -20, Anchor::top, 0};
const LimbExpectation straightLeftLeg{{27, 37}, {-28, 70}, 0, Anchor::top, 0};
const LimbExpectation straightRightLeg{{27, 37}, {29, 70}, 0, Anchor::top, 0};

// With s as the stride, a departing figure's left leg has y = 70 + 6s and tilt 25s, and its right
// leg the same with s negated. The arms swing against the legs: the left one has y = 26 - 2s and
// tilt -12s, the right one y = 26 + 2s and tilt 12s. Standing, the right arm is a longer limb,
// raised at 43° plus the wave.
INSTANTIATE_TEST_SUITE_P(Poses, CompanionPoseTest,
                         ::testing::Values(PoseCase{"atRest",
                                                    [](WelcomeCompanion&) {},
                                                    standingLeftLeg,
                                                    standingRightLeg,
                                                    {{24, 48}, {-65, 26}, 30, Anchor::centre, 0},
                                                    {{25, 59}, {60, -8}, 43, Anchor::bottom, 0}},
                                           PoseCase{"waving",
                                                    [](WelcomeCompanion& c) { c.wave = 7.5; },
                                                    standingLeftLeg,
                                                    standingRightLeg,
                                                    {{24, 48}, {-65, 26}, 30, Anchor::centre, 0},
                                                    {{25, 59}, {60, -8}, 50.5, Anchor::bottom, 0}},
                                           PoseCase{"departingStride0",
                                                    [](WelcomeCompanion& c) {
                                                        c.departing = true;
                                                        // Departing ignores the wave: the right arm takes
                                                        // the short hanging form at -12°, not 43 + 15.
                                                        c.wave = 15;
                                                    },
                                                    straightLeftLeg,
                                                    straightRightLeg,
                                                    {{24, 48}, {-65, 26}, 12, Anchor::centre, 0},
                                                    {{24, 48}, {65, 26}, -12, Anchor::centre, 0}},
                                           PoseCase{"departingMidStride",
                                                    [](WelcomeCompanion& c) {
                                                        c.departing = true;
                                                        // Half a stride: the left leg goes to 70 + 3 = 73
                                                        // with tilt 12.5, the right one to 67 with -12.5.
                                                        c.stride = 0.5;
                                                    },
                                                    {{27, 37}, {-28, 73}, 0, Anchor::top, 12.5},
                                                    {{27, 37}, {29, 67}, 0, Anchor::top, -12.5},
                                                    {{24, 48}, {-65, 25}, 12, Anchor::centre, -6},
                                                    {{24, 48}, {65, 27}, -12, Anchor::centre, 6}},
                                           PoseCase{"resting",
                                                    [](WelcomeCompanion& c) {
                                                        c.resting = true;
                                                        // Resting ignores the wave too and lowers both arms
                                                        // to 0°, but keeps the standing splay of the legs.
                                                        c.wave = 15;
                                                    },
                                                    standingLeftLeg,
                                                    standingRightLeg,
                                                    {{24, 48}, {-65, 26}, 0, Anchor::centre, 0},
                                                    {{24, 48}, {65, 26}, 0, Anchor::bottom, 0}},
                                           PoseCase{"departingAndResting",
                                                    [](WelcomeCompanion& c) {
                                                        c.departing = true;
                                                        // Departing wins over resting: the legs are straight
                                                        // and the arms stand at ±12°, not 0°.
                                                        c.resting = true;
                                                        // A negative stride swaps the sides: the left leg
                                                        // goes up to 70 - 6 = 64 and tilts by -25.
                                                        c.stride = -1;
                                                    },
                                                    {{27, 37}, {-28, 64}, 0, Anchor::top, -25},
                                                    {{27, 37}, {29, 76}, 0, Anchor::top, 25},
                                                    {{24, 48}, {-65, 28}, 12, Anchor::centre, 12},
                                                    {{24, 48}, {65, 24}, -12, Anchor::centre, -12}},
                                           PoseCase{"armAngleWhileDeparting",
                                                    [](WelcomeCompanion& c) {
                                                        c.departing = true;
                                                        c.stride = 1;
                                                        // A given arm angle replaces the default ±12° but
                                                        // leaves the swing alone, so the offset and tilt
                                                        // still follow the stride.
                                                        c.leftArmAngle = 40;
                                                        c.rightArmAngle = -35;
                                                    },
                                                    {{27, 37}, {-28, 76}, 0, Anchor::top, 25},
                                                    {{27, 37}, {29, 64}, 0, Anchor::top, -25},
                                                    {{24, 48}, {-65, 24}, 40, Anchor::centre, -12},
                                                    {{24, 48}, {65, 28}, -35, Anchor::centre, 12}},
                                           PoseCase{"rightArmAngleStanding",
                                                    [](WelcomeCompanion& c) { c.rightArmAngle = 20; },
                                                    standingLeftLeg,
                                                    standingRightLeg,
                                                    {{24, 48}, {-65, 26}, 30, Anchor::centre, 0},
                                                    {{25, 59}, {60, -8}, 20, Anchor::centre, 0}},
                                           PoseCase{"shoulderAnchored",
                                                    [](WelcomeCompanion& c) {
                                                        // Moves the arms' pivots to their top ends and
                                                        // brings their x in to ±55.
                                                        c.shoulderAnchored = true;
                                                        // A lift is subtracted from y: 26 - 4 = 22 on the
                                                        // left, and -8 - 6 = -14 for the raised right arm.
                                                        c.leftArmLift = 4;
                                                        c.rightArmLift = 6;
                                                    },
                                                    standingLeftLeg,
                                                    standingRightLeg,
                                                    {{24, 48}, {-55, 22}, 30, Anchor::top, 0},
                                                    {{25, 59}, {55, -14}, 43, Anchor::top, 0}},
                                           PoseCase{"shoulderAnchoredResting",
                                                    [](WelcomeCompanion& c) {
                                                        c.shoulderAnchored = true;
                                                        // Resting also sets the right arm's form here: 24 ×
                                                        // 48 at y = 26, now with the anchor at the top.
                                                        c.resting = true;
                                                    },
                                                    standingLeftLeg,
                                                    standingRightLeg,
                                                    {{24, 48}, {-55, 26}, 0, Anchor::top, 0},
                                                    {{24, 48}, {55, 26}, 0, Anchor::top, 0}}),
                         [](const ::testing::TestParamInfo<PoseCase>& info) { return std::string(info.param.name); });

// Ties the table's numbers to positions, using the middle of a limb's end as the probe: x is half
// the limb's width, and y is 0 or its full height.
TEST(CompanionPoseTest, AtRestTheLimbsPointWhereTheFigureShowsThem)
{
    const WelcomeCompanion companion;
    // The raised arm turns 43° clockwise about its bottom end: its top points up and to the right.
    const QTransform right = companion.rightArm().transform();
    // The arm is 59 long and centred at y = -8, so its lower end is 29.5 further down, at 21.5. As
    // the pivot, it stays there while the arm waves.
    const QPointF foot(60, -8 + 29.5);
    EXPECT_TRUE(near(right.map(QPointF(12.5, 59)), foot));
    EXPECT_TRUE(near(right.map(QPointF(12.5, 0)), along(foot, -59, 43)));
    // The left arm hangs out at 30° about its centre.
    const QTransform left = companion.leftArm().transform();
    EXPECT_TRUE(near(left.map(QPointF(12, 24)), {-65, 26}));
    // The hand is half the arm's length from the pivot, 24 of 48. At 30° it lands at about (-77,
    // 46.8), outward from the body.
    EXPECT_TRUE(near(left.map(QPointF(12, 48)), along({-65, 26}, 24, 30)));
    // The legs splay outward from their tops.
    EXPECT_TRUE(near(companion.leftLeg().transform().map(QPointF(13.5, 37)), along({-28, 51.5}, 37, 17)));
    // The leg's top is at 70 - 37 / 2 = 51.5. A negative angle swings the foot to the right, to
    // about x = 41.7.
    EXPECT_TRUE(near(companion.rightLeg().transform().map(QPointF(13.5, 37)), along({29, 51.5}, 37, -20)));
}

// Shows a companion pose with room around the figure for limbs reaching out of its frame.
class CompanionView : public QWidget
{
public:
    static constexpr QPointF margin{35, 20};

    // Keeps its own copy of the pose, so later changes to the caller's companion do not reach the
    // view.
    explicit CompanionView(WelcomeCompanion companion) : m_companion(std::move(companion))
    {
        // The frame's centre, (85, 100), plus the margin of (35, 20) gives (120, 120), the middle
        // of the view. The probes depend on these numbers agreeing.
        setFixedSize(240, 240);
        // Leaves the area around the figure transparent, so the screenshots can show it over a
        // page of the test's choice.
        setAttribute(Qt::WA_TranslucentBackground);
    }

    // The pixel of a point in the figure's frame (origin at its centre).
    static QPoint pixel(QPointF point) { return (margin + QPointF(85, 100) + point).toPoint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // paint() works from the corner of the figure's frame, so the margin is applied here;
        // pixel() has to add the same margin.
        painter.translate(margin);
        m_companion.paint(painter, appearanceOf(this));
    }

private:
    WelcomeCompanion m_companion;
};

class CompanionPaintTest : public KitFixture
{
protected:
    static QColor page(bool dark) { return OnboardingPalette::background(dark ? Appearance::dark : Appearance::light); }
};

// The probes sit a little inside a limb's end, where the colour is solid and smoothing at the edge
// cannot reach them.
TEST_F(CompanionPaintTest, DrawsThePoseItIsGiven)
{
    CompanionView waving{WelcomeCompanion{}};
    waving.show();
    const LightAndDark still = screenshotsInLightAndDark(waving, *source, "companion-at-rest", page);
    WelcomeCompanion walking;
    walking.departing = true;
    walking.stride = 0.6;
    CompanionView departing(walking);
    departing.show();
    const LightAndDark walk = screenshotsInLightAndDark(departing, *source, "companion-departing", page);
    WelcomeCompanion hanging;
    hanging.resting = true;
    hanging.shoulderAnchored = true;
    hanging.headTilt = 8;
    CompanionView resting(hanging);
    resting.show();
    // This pose is just recorded as a screenshot; the probes below read the other two.
    screenshotsInLightAndDark(resting, *source, "companion-resting-anchored", page);

    const QColor blue = OnboardingPalette::blue();
    const QPointF foot(60, 21.5);
    for (const bool dark : {false, true}) {
        const QImage& image = dark ? still.dark : still.light;
        // Raised arm, left arm and legs outside the body, all solid blue.
        EXPECT_TRUE(pixelNear(image, CompanionView::pixel(along(foot, -49, 43)).x(),
                              CompanionView::pixel(along(foot, -49, 43)).y(), blue, 2));
        // 16 of the 24 from the arm's middle to its end.
        const QPoint leftHand = CompanionView::pixel(along({-65, 26}, 16, 30));
        EXPECT_TRUE(pixelNear(image, leftHand.x(), leftHand.y(), blue, 2));
        // The loop's own foot hides the arm's foot declared above. After the loop the name means
        // the arm's pivot again, which the walking probe relies on.
        for (const QPointF foot : {along({-28, 51.5}, 30, 17), along({29, 51.5}, 30, -20)}) {
            EXPECT_TRUE(pixelNear(image, CompanionView::pixel(foot).x(), CompanionView::pixel(foot).y(), blue, 2));
        }
        // White face, amber antenna ball.
        EXPECT_TRUE(
            pixelNear(image, CompanionView::pixel({-40, -15}).x(), CompanionView::pixel({-40, -15}).y(), Qt::white, 1));
        EXPECT_TRUE(pixelNear(image, CompanionView::pixel({25, -86}).x(), CompanionView::pixel({25, -86}).y(),
                              QColor::fromRgbF(1.0f, 0.76f, 0.28f), 2));

        // Walking, no arm is raised and the right arm swings at the side.
        const QImage& walked = dark ? walk.dark : walk.light;
        const QPoint raised = CompanionView::pixel(along(foot, -49, 43));
        // The spot that was blue at rest must now show the bare page.
        EXPECT_TRUE(pixelNear(walked, raised.x(), raised.y(), page(dark), 2));
        // With a stride of 0.6 the right arm's centre is at 26 + 2 × 0.6 = 27.2, and it hangs at
        // -12°.
        const QPoint side = CompanionView::pixel(along({65, 27.2}, 16, -12));
        EXPECT_TRUE(pixelNear(walked, side.x(), side.y(), blue, 2));
    }
}

TEST_F(CompanionPaintTest, TheDarkSchemeChangesOnlyTheShadow)
{
    WelcomeCompanion pose;
    pose.wave = 10;
    CompanionView view(pose);
    view.show();
    // The same black page goes under both schemes; with their own pages, the transparent
    // surroundings would differ too and hide what is tested.
    const auto black = [](bool) { return QColor(Qt::black); };
    const LightAndDark shots = screenshotsInLightAndDark(view, *source, "companion-scheme", black);
    int differing = 0;
    for (int y = 0; y < shots.light.height(); ++y) {
        for (int x = 0; x < shots.light.width(); ++x) {
            if (shots.light.pixel(x, y) != shots.dark.pixel(x, y)) {
                ++differing;
                // The shadow: an ellipse 109 × 16 at (0, 87), blurred by 6.
                const QPointF at = QPointF(x, y) - CompanionView::margin - QPointF(85, 100);
                // 54.5 is half the ellipse's width, and 10 more leaves room for the blur to
                // spread.
                EXPECT_LE(std::abs(at.x()), 54.5 + 10) << x << "," << y;
                // The ellipse's top is at 87 - 8 = 79, so with the same allowance a difference
                // above y = 69 fails. That keeps the body, face and arms out of it.
                EXPECT_GE(at.y(), 87 - 8 - 10) << x << "," << y;
            }
        }
    }
    // Without this, a shadow that ignored the scheme would pass, as the loop would have nothing to
    // check.
    EXPECT_GT(differing, 100);
    // Between the feet the shadow shows: blue at 0.12 (light) or 0.32 (dark), softened by the blur.
    const QPoint centre = CompanionView::pixel({0, 88});
    // Over black, the blue channel grows with the shadow's opacity, so the stronger dark shadow
    // gives the higher value.
    EXPECT_GT(qBlue(shots.dark.pixel(centre)), qBlue(shots.light.pixel(centre)));
}

} // namespace
