/*
 * Draws the animated welcome scene in the coordinates of a fixed canvas. timing() turns elapsed
 * seconds into a pose without keeping any state, and paint() draws that pose from back to front:
 * halo, bridge, companion, paper plane and trail. paintFrame() first applies the transform that
 * fits the canvas into a given size, and the widget supplies its own size, clock and appearance.
 * Most elements are placed from the canvas's centre, only the trail from its top left corner.
 */
#include "ui/onboarding/BridgeWelcomeArtwork.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/Symbols.h"
#include "ui/onboarding/ArtPlacement.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/UnevenFlag.h"
#include "ui/onboarding/WelcomeBridge.h"
#include "ui/onboarding/WelcomeCompanion.h"

#include <QPainter>
#include <QtMath>

#include <cmath>
#include <numbers>
#include <tuple>

using ArtPlacement::capsule;
using ArtPlacement::ellipse;
using ArtPlacement::place;

namespace {

QPen roundPen(const QColor& color, qreal width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

void fill(QPainter& painter, const QTransform& transform, const QPainterPath& path, const QColor& color)
{
    painter.save();
    // Combined with the present transform, not put in its place, so the canvas's scaling and
    // centring still apply.
    painter.setTransform(transform, true);
    painter.fillPath(path, color);
    painter.restore();
}

// The bridge, its banks and the flag, centred on the canvas (the painter's origin at its centre).
void paintBridge(QPainter& painter, const QColor& blue, bool dark)
{
    const QSizeF ground(305, 30);
    // place() centres the element on its offset: 305 × 30 at (0, 105) covers x from -152.5 to
    // 152.5 and y from 90 to 120.
    fill(painter, place(ground, {0, 105}), ellipse(ground), Palette::withAlpha(blue, dark ? 0.22 : 0.045));
    const QSizeF leftBank(83, 16);
    fill(painter, place(leftBank, {-110, 98}, -5), capsule(leftBank), Palette::withAlpha(blue, dark ? 0.30 : 0.10));
    const QSizeF rightBank(86, 16);
    fill(painter, place(rightBank, {108, 98}, 5), capsule(rightBank), Palette::withAlpha(blue, dark ? 0.34 : 0.12));

    const QSizeF arch(216, 55);
    const QPainterPath bridge = WelcomeBridge::path(QRectF(QPointF(0, 0), arch));
    for (const auto& [offset, width, color] : {std::tuple{75.0, 7.0, Palette::withAlpha(blue, dark ? 0.55 : 0.24)},
                                               std::tuple{71.0, 2.0, Palette::withAlpha(Qt::white, 0.8)}}) {
        painter.save();
        painter.setTransform(place(arch, {0, offset}), true);
        painter.strokePath(bridge, roundPen(color, width));
        painter.restore();
    }

    // The flag column, 31 × 48 about (107, 67): the pole and pennant above the flag's shadow.
    const QPointF column(107 - 31 / 2.0, 67 - 48 / 2.0);
    // The pole (3) and the pennant (27) are 30 wide together, so half a point centres them in the
    // column of 31.
    const QPointF row = column + QPointF(0.5, 0);
    fill(painter, QTransform::fromTranslate(row.x(), row.y()), capsule({3, 43}), Palette::withAlpha(blue, 0.55));
    // (43 - 19) / 2 - 10 = 2, so the pennant starts 2 points below the top of the pole.
    const QRectF flag(row + QPointF(3, (43 - 19) / 2.0 - 10), QSizeF(27, 19));
    painter.fillPath(UnevenFlag::path(flag), blue);
    fill(painter, QTransform::fromTranslate(column.x() - 12, column.y() + 43), ellipse({31, 5}),
         Palette::withAlpha(blue, dark ? 0.32 : 0.12));
}

} // namespace

double BridgeWelcomeArtwork::Timing::lean() const
{
    // Runs from -7 degrees at rest to about 0 at the top of the hop: 0.22 · 32 - 7 = 0.04.
    return 0.22 * lift - 7;
}

QPointF BridgeWelcomeArtwork::Timing::companionOffset() const
{
    // y points down, so the lift is subtracted. The sine adds a slow bob of 2 points either way,
    // about 4.2 seconds long.
    return {-54, 7 + 2 * std::sin(1.5 * t) - lift};
}

BridgeWelcomeArtwork::Timing BridgeWelcomeArtwork::timing(double elapsedSeconds)
{
    Timing timing;
    // A time before the start counts as the start.
    timing.t = std::max(0.0, elapsedSeconds);
    const double t = timing.t;
    // One hop as half a sine wave: 0 at the start, 32 at 0.6 seconds and back to 0 at 1.2, so it
    // joins the rest without a jump.
    timing.lift = t < 1.2 ? 32 * std::sin(std::numbers::pi * std::min(1.0, t / 1.2)) : 0.0;
    const double loop = std::fmod(t, 5.0);
    // In each loop of 5 seconds the wave swings for 2.4 and rests for 2.6. At t = 6 the loop
    // stands at 1, which gives 19 · sin 9, about 7.8.
    timing.wave = loop < 2.4 ? 19 * std::sin(9 * loop) : 0.0;
    return timing;
}

void BridgeWelcomeArtwork::paint(QPainter& painter, const Timing& timing, Appearance appearance)
{
    const QColor blue = OnboardingPalette::blue();
    const bool dark = appearance == Appearance::dark;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Elements are placed from the canvas's centre.
    painter.translate(canvas.width() / 2, canvas.height() / 2);

    const QSizeF halo(230, 230);
    fill(painter, place(halo, {26, -5}), ellipse(halo), Palette::withAlpha(blue, 0.045));

    paintBridge(painter, blue, dark);

    WelcomeCompanion companion;
    // The companion is told only of its wave; lift and lean reach it through the transform below.
    companion.wave = timing.wave;
    painter.save();
    painter.setTransform(place(WelcomeCompanion::frame, timing.companionOffset(), timing.lean()), true);
    companion.paint(painter, appearance);
    painter.restore();

    const QSizeF plane(24, 24);
    painter.save();
    painter.setTransform(place(plane, {111, -82}, -12), true);
    Symbols::paint(painter, QRectF(QPointF(0, 0), plane), "paperplane.fill"_symbol, 24, Palette::withAlpha(blue, 0.65));
    painter.restore();

    // The trail, in the canvas's own coordinates; the dash pattern counts in line widths.
    painter.translate(-canvas.width() / 2, -canvas.height() / 2);
    QPainterPath trail;
    trail.moveTo(204, 54);
    trail.quadTo(222, 73, 248, 40);
    constexpr qreal trailWidth = 1.5;
    QPen pen = roundPen(Palette::withAlpha(blue, 0.2), trailWidth);
    // In line widths this is 2 on and 4 off, so 3 and 6 points. The round caps add 0.75 at each
    // end of a dash, which makes dashes and gaps look equal at 4.5.
    pen.setDashPattern({3 / trailWidth, 6 / trailWidth});
    pen.setDashOffset(0);
    painter.strokePath(trail, pen);
    painter.restore();
}

void BridgeWelcomeArtwork::paintFrame(QPainter& painter, QSizeF size, bool compact, const Timing& timing,
                                      Appearance appearance)
{
    painter.save();
    painter.setTransform(canvasTransform(size, compact), true);
    paint(painter, timing, appearance);
    painter.restore();
}

BridgeWelcomeArtwork::BridgeWelcomeArtwork(bool compact, QWidget* parent)
    : SceneArtwork(compact, compactHeight, frameInterval, parent)
{
}

BridgeWelcomeArtwork::Timing BridgeWelcomeArtwork::timingAt(Clock::Duration now) const
{
    if (KitEnvironment::current().reduceMotion()) {
        // With reduced motion the scene stays at time 0: no lift, no wave, a lean of -7 degrees
        // and the companion at (-54, 7).
        return timing(0);
    }
    return timing(std::chrono::duration<double>(now - arrivedAt()).count());
}

void BridgeWelcomeArtwork::paintAt(QPainter& painter, Clock::Duration at)
{
    paintFrame(painter, size(), isCompact(), timingAt(at), appearanceOf(this));
}
