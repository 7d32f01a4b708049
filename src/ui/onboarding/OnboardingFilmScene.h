#pragma once

#include <QImage>
#include <QSize>

class QPainter;

// The onboarding film's pictures, drawn with the onboarding art: a railing shot, the companion
// looking out over a railing while the view drifts along it, then a close shot of the companion with
// its eyes closed. The build paints every frame into the film and frame 0 into its poster, so the
// film is remade whenever this drawing changes.
struct OnboardingFilmScene
{
    static constexpr QSize size{640, 360};
    static constexpr int framesPerSecond = 30;
    static constexpr int frameCount = 120;
    // The first frame of the eyes-closed shot (2.0667 s), where the captions change.
    static constexpr int secondShotFrame = 62;

    // Draws frame `index` (0 to frameCount - 1) into the 640 × 360 area at the painter's origin.
    static void paint(QPainter& painter, int index);
    // Frame `index` as an opaque 640 × 360 picture.
    static QImage frame(int index);
};
