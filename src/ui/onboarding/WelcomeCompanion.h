#pragma once

#include "ui/kit/Palette.h"
#include "ui/onboarding/ArtPlacement.h"

#include <QSizeF>
#include <QTransform>

#include <optional>

class QPainter;

// The onboarding's companion: a small blue robot with a white face, eyes, a smile, cheeks, a level
// meter on its belly and an antenna. It keeps no time: the artwork holding it passes the pose of
// each frame (a wave of the raised arm, a walking stride, ...) and the figure draws it.
struct WelcomeCompanion
{
    // Added to the raised right arm's 43°.
    qreal wave = 0;
    // Arms hang straight down.
    bool resting = false;
    // Walking; `stride` (-1 to 1) swings the legs and arms. It decides over `resting`.
    bool departing = false;
    qreal stride = 0;
    // Replace the computed arm angles.
    std::optional<qreal> leftArmAngle;
    std::optional<qreal> rightArmAngle;
    qreal headTilt = 0;
    // The eyes drawn as closed lids, curved downward.
    bool eyesClosed = false;
    // Both arms turn about their tops and sit closer to the body.
    bool shoulderAnchored = false;
    qreal leftArmLift = 0;
    qreal rightArmLift = 0;

    static constexpr QSizeF frame{170, 200};

    // Where a limb is drawn in the figure's frame (origin at the frame's centre).
    struct Limb
    {
        QSizeF size;
        QPointF offset;
        qreal degrees;
        ArtPlacement::Anchor anchor;
        ArtPlacement::Tilt tilt;

        QTransform transform() const { return ArtPlacement::place(size, offset, degrees, anchor, tilt); }
    };

    Limb leftLeg() const;
    Limb rightLeg() const;
    Limb leftArm() const;
    Limb rightArm() const;

    // Draws the figure in its 170 × 200 frame, whose top-left corner is the painter's origin. The
    // appearance changes only the shadow under it.
    void paint(QPainter& painter, Appearance appearance) const;
};
