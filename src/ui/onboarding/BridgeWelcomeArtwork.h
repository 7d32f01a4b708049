#pragma once

#include "core/Clock.h"
#include "ui/kit/Palette.h"
#include "ui/onboarding/SceneArtwork.h"

#include <QPointF>
#include <QSizeF>

class QPainter;

// The welcome artwork: the companion stands before a small arched bridge with a flag, hops once
// when the artwork comes on screen, then waves for 2.4 s of every 5 s while bobbing gently; a paper
// plane with a dashed trail hangs in the upper right. It repaints at most 24 times a second, and
// not at all under reduce motion (one still pose) or while its scene is not active: its window
// not exposed or the application not active. Decorative: hidden from accessibility.
class BridgeWelcomeArtwork : public SceneArtwork
{
    Q_OBJECT
public:
    // The animation values of one frame, all functions of the elapsed seconds.
    struct Timing
    {
        double t = 0;
        // The arrival hop: up to 32 and back within 1.2 s.
        double lift = 0;
        // The raised arm's wave in degrees, 2.4 s of each 5 s loop.
        double wave = 0;

        // The companion's lean in degrees and its offset on the canvas.
        double lean() const;
        QPointF companionOffset() const;
    };

    static constexpr int compactHeight = 182;
    static constexpr Clock::Duration frameInterval = clockSeconds(1.0 / 24.0);

    explicit BridgeWelcomeArtwork(bool compact, QWidget* parent = nullptr);

    // A negative elapsed time counts as 0.
    static Timing timing(double elapsedSeconds);
    // Draws the scene on the 320 × 280 canvas whose top-left corner is the painter's origin.
    static void paint(QPainter& painter, const Timing& timing, Appearance appearance);
    // Draws the artwork as the widget does in an area of `size`: the canvas centred, scaled by 0.65
    // about its centre when compact.
    static void paintFrame(QPainter& painter, QSizeF size, bool compact, const Timing& timing, Appearance appearance);

protected:
    void paintAt(QPainter& painter, Clock::Duration at) override;

private:
    // The values drawn for a frame at `now`: t = 0 under reduce motion.
    Timing timingAt(Clock::Duration now) const;
};
