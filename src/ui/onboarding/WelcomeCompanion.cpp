/*
 * Turns the pose fields into limb placements and paints the figure from back to front. The four
 * limb methods only compute a size, an offset, an angle and a tilt; painting turns these into
 * transforms around the centre of the frame. Each part is a shape in its own coordinates, placed
 * on top of whatever transform the painter already has, which is how the head's parts tilt
 * together. The pose is read and not changed; the only state kept between calls is the pair of
 * shadows.
 */
#include "ui/onboarding/WelcomeCompanion.h"

#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/SoftShadow.h"

#include <QLinearGradient>
#include <QPainter>

using ArtPlacement::Anchor;
using ArtPlacement::capsule;
using ArtPlacement::place;

namespace {

constexpr qreal legPerspective = 0.35;
constexpr qreal armPerspective = 0.25;

QColor eyeInk()
{
    return QColor::fromRgbF(0.08f, 0.20f, 0.40f);
}

// Fills `path` (in the element's own coordinates) placed by `transform`.
void welcomeCompanionFill(QPainter& painter, const QTransform& transform, const QPainterPath& path, const QBrush& brush)
{
    // The `true` combines the placement with the painter's current transform. Replacing it would
    // lose the figure's position and the head's tilt.
    painter.save();
    painter.setTransform(transform, true);
    painter.fillPath(path, brush);
    painter.restore();
}

// Expects the painter's origin at the centre of the face; the offsets below count from there, with
// negative y upwards.
void paintHead(QPainter& painter, bool eyesClosed)
{
    const QColor ink = eyeInk();
    const QSizeF face(104, 80);
    welcomeCompanionFill(painter, place(face, {0, 0}), ArtPlacement::rounded(face, 30), Qt::white);

    // Eyes: a row with 23 between them, 8 up; each with a glint at its top-trailing corner.
    const QSizeF eye(10, 17);
    // Half the space between the eyes plus half an eye's width gives centres at 16.5 to either
    // side; the cheeks below work the same way, at 34.5.
    for (const qreal x : {-(23 / 2.0 + 5), 23 / 2.0 + 5}) {
        const QTransform at = place(eye, {x, -8});
        if (eyesClosed) {
            // A lid: an arc across the eye's middle, sagging like a sleeper's.
            QPainterPath lid;
            lid.moveTo(-2, eye.height() / 2);
            // A quadratic curve reaches half as far as its control point, so the lid sags 3.5 and
            // not 7. It also runs 2 past the eye on both sides.
            lid.quadTo(eye.width() / 2, eye.height() / 2 + 7, eye.width() + 2, eye.height() / 2);
            painter.save();
            painter.setTransform(at, true);
            painter.strokePath(lid, QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
            painter.restore();
            continue;
        }
        welcomeCompanionFill(painter, at, capsule(eye), ink);
        QPainterPath glint;
        glint.addEllipse(QRectF(eye.width() - 3 - 2, 3, 3, 3));
        welcomeCompanionFill(painter, at, glint, Qt::white);
    }

    // The smile, in the face's own coordinates.
    QPainterPath mouth;
    mouth.moveTo(42, 48);
    mouth.quadTo(52, 63, 62, 48);
    QPen pen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setTransform(place(face, {0, 0}), true);
    painter.strokePath(mouth, pen);
    painter.restore();

    const QSizeF cheek(12, 6);
    for (const qreal x : {-(57 / 2.0 + 6), 57 / 2.0 + 6}) {
        welcomeCompanionFill(painter, place(cheek, {x, 9}), capsule(cheek), QColor::fromRgbF(0.9f, 0.66f, 0.66f));
    }
}

} // namespace

// A stride of 1 puts this leg at 76 with a tilt of 25 and the right one at 64 with -25, so the
// legs always move in opposition. Standing, the leg is splayed by a fixed angle and `stride` has
// no effect.
WelcomeCompanion::Limb WelcomeCompanion::leftLeg() const
{
    if (departing) {
        return {{27, 37}, {-28, 70 + 6 * stride}, 0, Anchor::top, {25 * stride, legPerspective}};
    }
    return {{27, 37}, {-28, 70}, 17, Anchor::top, {0, legPerspective}};
}

WelcomeCompanion::Limb WelcomeCompanion::rightLeg() const
{
    if (departing) {
        return {{27, 37}, {29, 70 - 6 * stride}, 0, Anchor::top, {-25 * stride, legPerspective}};
    }
    return {{27, 37}, {29, 70}, -20, Anchor::top, {0, legPerspective}};
}

// An explicit angle wins over walking, walking over resting, and 30° is left for the default pose.
// It replaces only the angle: the walking swing and bob still apply. A positive lift moves the arm
// up, as y grows downwards.
WelcomeCompanion::Limb WelcomeCompanion::leftArm() const
{
    const qreal angle = leftArmAngle ? *leftArmAngle : departing ? 12.0 : resting ? 0.0 : 30.0;
    const Anchor anchor = shoulderAnchored ? Anchor::top : Anchor::centre;
    const qreal x = shoulderAnchored ? -55 : -65;
    const qreal y = (departing ? 26 - 2 * stride : 26) - leftArmLift;
    // The tilt's sign is opposite to that of the leg on the same side, so arm and leg swing
    // against each other as in a real walk.
    return {{24, 48}, {x, y}, angle, anchor, {departing ? -12 * stride : 0, armPerspective}};
}

// An explicit angle does not end the raised pose: unless the figure walks or rests, the arm keeps
// its longer shape and higher place, and only the angle and the anchor change.
WelcomeCompanion::Limb WelcomeCompanion::rightArm() const
{
    const bool raised = !departing && !resting;
    // `wave` counts only in the raised pose without an explicit angle; a wave of 5 gives 48°.
    const qreal angle = rightArmAngle ? *rightArmAngle : departing ? -12.0 : resting ? 0.0 : 43.0 + wave;
    // The raised arm turns about its lower end, so a wave swings the upper end. `shoulderAnchored`
    // overrides this in every pose.
    const Anchor anchor = shoulderAnchored                           ? Anchor::top
                          : (rightArmAngle.has_value() || departing) ? Anchor::centre
                                                                     : Anchor::bottom;
    const qreal x = shoulderAnchored ? 55 : raised ? 60 : 65;
    const qreal y = (departing ? 26 + 2 * stride : resting ? 26 : -8) - rightArmLift;
    const QSizeF size = raised ? QSizeF(25, 59) : QSizeF(24, 48);
    return {size, {x, y}, angle, anchor, {departing ? 12 * stride : 0, armPerspective}};
}

void WelcomeCompanion::paint(QPainter& painter, Appearance appearance) const
{
    const QColor blue = OnboardingPalette::blue();
    const bool dark = appearance == Appearance::dark;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the frame's centre, from which the offsets of all parts are measured.
    painter.translate(frame.width() / 2, frame.height() / 2);

    // The shadow's blurred image is shared by every figure on screen; the two schemes each keep one.
    static SoftShadow lightShadow;
    static SoftShadow darkShadow;
    {
        const QSizeF shadow(109, 16);
        painter.save();
        painter.setTransform(place(shadow, {0, 87}), true);
        (dark ? darkShadow : lightShadow)
            .paint(painter, ArtPlacement::ellipse(shadow), 6, Palette::faded(blue, dark ? 0.32 : 0.12));
        painter.restore();
    }

    // The limbs come before the body so that it covers their inner ends.
    for (const Limb& limb : {leftLeg(), rightLeg(), leftArm(), rightArm()}) {
        welcomeCompanionFill(painter, limb.transform(), capsule(limb.size), blue);
    }

    const QSizeF body(127, 141);
    QLinearGradient gradient(QPointF(0, 0), QPointF(body.width(), body.height()));
    gradient.setColorAt(0, QColor::fromRgbF(0.22f, 0.58f, 1.0f));
    gradient.setColorAt(1, blue);
    welcomeCompanionFill(painter, place(body, {0, 0}), ArtPlacement::rounded(body, 48), gradient);

    painter.save();
    // Rotating before moving up makes the head turn about the figure's centre, 15 below the middle
    // of the face, so it also shifts sideways as it tilts.
    painter.rotate(headTilt);
    painter.translate(0, -15);
    paintHead(painter, eyesClosed);
    painter.restore();

    // Belly meter: three capsules 5 wide, 4 apart.
    const qreal heights[] = {8, 15, 10};
    const qreal opacities[] = {0.85, 1.0, 0.85};
    for (int i = 0; i < 3; ++i) {
        const QSizeF bar(5, heights[i]);
        welcomeCompanionFill(painter, place(bar, {(i - 1) * 9.0, 44}), capsule(bar),
                             Palette::faded(Qt::white, opacities[i]));
    }

    // The antenna is drawn after the head's transform is restored, so it stays still when the head
    // tilts. The ball follows the stalk to cover its tip.
    const QSizeF stalk(7, 18);
    welcomeCompanionFill(painter, place(stalk, {22, -77}, 18), capsule(stalk), blue);
    const QSizeF ball(15, 15);
    welcomeCompanionFill(painter, place(ball, {25, -86}), ArtPlacement::ellipse(ball),
                         QColor::fromRgbF(1.0f, 0.76f, 0.28f));
    painter.restore();
}
