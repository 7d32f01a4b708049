/*
 * Draws each film frame as a pure function of its index: the index becomes seconds, and every
 * position, tilt and opacity is computed from those seconds. No state passes from one frame to the
 * next, so frames can be painted in any order and repeated with the same result. paint picks the
 * shot and clips to the picture, and the shot painters layer their art from back to front over the
 * sky. frame wraps paint for callers that want an image instead of a painter.
 */
#include "ui/onboarding/OnboardingFilmScene.h"

#include "ui/onboarding/ArtPlacement.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/WelcomeCompanion.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

using ArtPlacement::place;

// Fills `path`, given in its own coordinates, after `transform` and then whatever transform the
// painter already has. The save and restore keep one shape's placement from leaking into the next.
void onboardingFilmSceneFill(QPainter& painter, const QTransform& transform, const QPainterPath& path,
                             const QBrush& brush)
{
    painter.save();
    painter.setTransform(transform, true);
    painter.fillPath(path, brush);
    painter.restore();
}

void paintSky(QPainter& painter, qreal glow)
{
    const QSizeF size = OnboardingFilmScene::size;
    QLinearGradient sky(QPointF(0, 0), QPointF(0, size.height()));
    sky.setColorAt(0, QColor::fromRgbF(0.80f, 0.89f, 1.0f));
    sky.setColorAt(1, OnboardingPalette::background(Appearance::light));
    painter.fillRect(QRectF(QPointF(0, 0), size), sky);
    const QSizeF sun(150, 150);
    // The glow only changes the sun's opacity: 0 gives 0.55 and 1 gives 0.80.
    onboardingFilmSceneFill(painter, place(sun, {size.width() / 2 + 170, 90}), ArtPlacement::ellipse(sun),
                            QColor::fromRgbF(1.0f, 0.86f, 0.45f, float(0.55 + 0.25 * glow)));
}

void paintCompanion(QPainter& painter, const WelcomeCompanion& companion, QPointF centre, qreal scale, qreal degrees)
{
    painter.save();
    painter.translate(centre);
    // Scaling after the move makes `centre` the fixed point, so a larger companion grows around it
    // instead of sliding away from the origin.
    painter.scale(scale, scale);
    painter.setTransform(place(WelcomeCompanion::frame, {0, 0}, degrees), true);
    companion.paint(painter, Appearance::light);
    painter.restore();
}

// The companion behind a railing, the view drifting to the left along it.
void paintRailingShot(QPainter& painter, double seconds)
{
    const QSizeF size = OnboardingFilmScene::size;
    paintSky(painter, 0);
    const QColor blue = OnboardingPalette::blue();
    const qreal drift = 24 * seconds;

    // Far hills that move slower than the railing.
    for (int i = -1; i < 4; ++i) {
        // Hills stand 260 apart but are 320 wide, so neighbours overlap and leave no gap. At 2 s
        // the drift is 48 and the hills have moved 19.2, against 48 for the posts.
        const QSizeF hill(320, 120);
        onboardingFilmSceneFill(painter, place(hill, {i * 260.0 - drift * 0.4 + 120, 250}), ArtPlacement::ellipse(hill),
                                Palette::faded(blue, 0.10));
    }

    WelcomeCompanion companion;
    companion.headTilt = 6 * std::sin(seconds * std::numbers::pi);
    companion.wave = 10 * std::sin(seconds * 2 * std::numbers::pi);
    paintCompanion(painter, companion, {size.width() / 2 - drift * 0.2, 205}, 1.0, 0);

    // The railing: a top rail and posts every 48 points, in front of the companion.
    const qreal railY = 262;
    onboardingFilmSceneFill(painter, QTransform::fromTranslate(0, railY), ArtPlacement::rounded({size.width(), 12}, 6),
                            blue);
    onboardingFilmSceneFill(painter, QTransform::fromTranslate(0, railY + 34),
                            ArtPlacement::rounded({size.width(), 6}, 3), Palette::faded(blue, 0.7));
    // Posts repeat every 48, so only the remainder of the drift matters. At frame 61 the drift is
    // 48.8 and the offset 0.8: the second post stands almost where the first one began, and the
    // row appears endless.
    const qreal offset = std::fmod(drift, 48.0);
    for (qreal x = -offset; x < size.width() + 48; x += 48) {
        onboardingFilmSceneFill(painter, QTransform::fromTranslate(x, railY + 8),
                                ArtPlacement::rounded({8, size.height() - railY}, 4), Palette::faded(blue, 0.85));
    }
}

// A close shot of the companion resting with its eyes closed, the view slowly closing in.
void paintEyesClosedShot(QPainter& painter, double seconds)
{
    const QSizeF size = OnboardingFilmScene::size;
    // Time counted from the cut: frame 62 gives 0 and frame 119 gives 1.9 s. The zoom below
    // therefore runs from 2.1 to about 2.25.
    const double since = seconds - double(OnboardingFilmScene::secondShotFrame) / OnboardingFilmScene::framesPerSecond;
    paintSky(painter, std::sin(since * std::numbers::pi / 2));
    WelcomeCompanion companion;
    companion.eyesClosed = true;
    companion.resting = true;
    companion.headTilt = -8 + 2 * std::sin(since * 2 * std::numbers::pi);
    paintCompanion(painter, companion, {size.width() / 2, 250}, 2.1 + 0.08 * since, 0);

    // Two small rings rising beside the head, as a sleeper's breaths.
    const QColor blue = OnboardingPalette::blue();
    for (int i = 0; i < 2; ++i) {
        // Each ring's cycle lasts 1.25 s, and the second is half a cycle ahead. At the cut it has
        // phase 0.5: 23 wide, 35 higher than its start and at opacity 0.3. The opacity reaches 0
        // as the phase nears 1, which hides the jump back to the start.
        const double phase = std::fmod(since * 0.8 + i * 0.5, 1.0);
        const QSizeF ring(18 + 10 * phase, 18 + 10 * phase);
        painter.save();
        painter.setTransform(place(ring, {size.width() / 2 + 170 + 20 * phase, 130 - 70 * phase}), true);
        painter.strokePath(ArtPlacement::ellipse(ring), QPen(Palette::faded(blue, 0.6 * (1 - phase)), 3));
        painter.restore();
    }
}

} // namespace

void OnboardingFilmScene::paint(QPainter& painter, int index)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Hills and posts run past the picture's edges, and a caller's painter may cover more than
    // this area.
    painter.setClipRect(QRect(QPoint(0, 0), size));
    const double seconds = double(index) / framesPerSecond;
    if (index < secondShotFrame) {
        paintRailingShot(painter, seconds);
    } else {
        paintEyesClosedShot(painter, seconds);
    }
    painter.restore();
}

QImage OnboardingFilmScene::frame(int index)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is blended onto it.
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, index);
    return image;
}
