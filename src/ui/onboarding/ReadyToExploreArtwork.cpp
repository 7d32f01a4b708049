/*
 * Draws a short scene of a companion, its ground shadow, a paper plane and a star from a single
 * progress value. For each frame, paintAt turns the clock time into a Timing, paintFrame fits the
 * canvas into the widget, and paint asks layout for the positions before drawing from back to
 * front. The timing, layout and painting functions are static and keep no state, so the same
 * Timing gives the same positions. The only state used is the arrival time and compact flag held
 * by SceneArtwork.
 */
#include "ui/onboarding/ReadyToExploreArtwork.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/Symbols.h"
#include "ui/onboarding/ArtPlacement.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/WelcomeCompanion.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

using ArtPlacement::place;

namespace {

QColor amber()
{
    return QColor::fromRgbF(1.0f, 0.76f, 0.28f);
}

// Combines the transform with the painter's current one, so the path can be built in its own local
// box and still land in canvas coordinates.
void readyToExploreArtworkFill(QPainter& painter, const QTransform& transform, const QPainterPath& path,
                               const QColor& color)
{
    painter.save();
    painter.setTransform(transform, true);
    painter.fillPath(path, color);
    painter.restore();
}

} // namespace

ReadyToExploreArtwork::Timing ReadyToExploreArtwork::timing(double elapsedSeconds)
{
    if (elapsedSeconds < 0) {
        return {0, 0};
    }
    // Progress stops at 1 once the duration is over: 1.2 s gives 0.5, and 5 s gives 1.
    const double p = std::min(elapsedSeconds / duration, 1.0);
    // The factor 6π makes three sine periods over p from 0 to 1, so the stride first peaks at p =
    // 1/12, which is 0.2 s in. At the end 0 is returned outright, because the sine of a rounded 6π
    // is not exactly 0.
    return {p, p < 1 ? std::sin(6 * std::numbers::pi * p) : 0.0};
}

ReadyToExploreArtwork::Layout ReadyToExploreArtwork::layout(const Timing& timing)
{
    const double p = timing.p;
    Layout layout;
    // Each value runs linearly from its start to its final pose: the companion's y from 7 to 15,
    // the shadow from 100 × 12 to 124 × 15, and the plane from (70, -38) to (110, -81). Negative y
    // is up.
    layout.companion = {0, 7 + 8 * p};
    layout.shadow = {100 + 24 * p, 12 + 3 * p};
    layout.shadowOffset = {0, 100 + 10 * p};
    layout.plane = {70 + 40 * p, -38 - 43 * p};
    layout.starScale = 0.8 + 0.2 * p;
    layout.starOpacity = p;
    return layout;
}

void ReadyToExploreArtwork::paint(QPainter& painter, const Timing& timing, Appearance appearance)
{
    const QColor blue = OnboardingPalette::blue();
    const bool dark = appearance == Appearance::dark;
    const Layout at = layout(timing);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Elements are placed from the canvas's centre.
    painter.translate(canvas.width() / 2, canvas.height() / 2);

    // Drawing order sets the stacking: halo and ground shadow come first so that the companion
    // covers them.
    const QSizeF halo(228, 228);
    readyToExploreArtworkFill(painter, place(halo, {0, 0}), ArtPlacement::ellipse(halo),
                              Palette::withAlpha(blue, 0.05));
    readyToExploreArtworkFill(painter, place(at.shadow, at.shadowOffset), ArtPlacement::ellipse(at.shadow),
                              Palette::withAlpha(blue, dark ? 0.32 : 0.12));

    WelcomeCompanion companion;
    companion.departing = true;
    companion.stride = timing.s;
    painter.save();
    painter.setTransform(place(WelcomeCompanion::frame, at.companion), true);
    companion.paint(painter, appearance);
    painter.restore();

    const QSizeF plane(29, 29);
    painter.save();
    painter.setTransform(place(plane, at.plane, -12), true);
    Symbols::paint(painter, QRectF(QPointF(0, 0), plane), "paperplane.fill"_symbol, 29, blue);
    painter.restore();

    // The star is wholly transparent at progress 0, so its drawing is skipped.
    if (at.starOpacity > 0) {
        const QSizeF star(19, 19);
        painter.save();
        painter.setTransform(place(star, {-84, -60}), true);
        // Moving the origin to the star's middle before scaling, and back afterwards, makes it
        // grow about its centre; scaling alone would make it grow out of its top-left corner.
        painter.translate(star.width() / 2, star.height() / 2);
        painter.scale(at.starScale, at.starScale);
        painter.translate(-star.width() / 2, -star.height() / 2);
        painter.setOpacity(at.starOpacity);
        Symbols::paint(painter, QRectF(QPointF(0, 0), star), "sparkle"_symbol, 19, amber());
        painter.restore();
    }
    painter.restore();
}

void ReadyToExploreArtwork::paintFrame(QPainter& painter, QSizeF size, bool compact, const Timing& timing,
                                       Appearance appearance)
{
    painter.save();
    // Combined with the existing transform rather than replacing it, so a caller may already have
    // moved or scaled the painter.
    painter.setTransform(canvasTransform(size, compact), true);
    paint(painter, timing, appearance);
    painter.restore();
}

ReadyToExploreArtwork::ReadyToExploreArtwork(bool compact, QWidget* parent)
    : SceneArtwork(compact, compactHeight, frameInterval, parent)
{
}

ReadyToExploreArtwork::Timing ReadyToExploreArtwork::timingAt(Clock::Duration now) const
{
    // Full progress with no stride is the final pose, whatever the clock says.
    if (KitEnvironment::current().reduceMotion()) {
        return {1, 0};
    }
    // The arrival time is renewed on each show event, so showing the artwork again replays the
    // sequence from the start.
    return timing(std::chrono::duration<double>(now - arrivedAt()).count());
}

void ReadyToExploreArtwork::paintAt(QPainter& painter, Clock::Duration at)
{
    paintFrame(painter, size(), isCompact(), timingAt(at), appearanceOf(this));
}
