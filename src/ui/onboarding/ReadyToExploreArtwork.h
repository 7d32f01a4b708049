#pragma once

#include "core/Clock.h"
#include "ui/kit/Palette.h"
#include "ui/onboarding/SceneArtwork.h"

#include <QPointF>
#include <QSizeF>

class QPainter;

// The artwork that closes a guided sequence: once, over the 2.4 s after it comes on screen, the
// companion takes three walking steps while it moves 8 down and its ground shadow grows, a paper
// plane climbs away to the upper right and an amber star fades in on the left; then the scene holds
// its final pose. It repaints at most 30 times a second while its scene is active, and not at all
// under reduce motion, which shows the final pose.
class ReadyToExploreArtwork : public SceneArtwork
{
    Q_OBJECT
public:
    // The animation values of one frame.
    struct Timing
    {
        // Progress through the sequence, 0 to 1.
        double p = 0;
        // The walking stride: three full cycles during the sequence, 0 at both ends.
        double s = 0;
    };

    // Where the moving elements stand for a timing, offsets from the canvas's centre.
    struct Layout
    {
        QPointF companion;
        QSizeF shadow;
        QPointF shadowOffset;
        QPointF plane;
        qreal starScale = 0;
        qreal starOpacity = 0;
    };

    static constexpr int compactHeight = 182;
    static constexpr Clock::Duration frameInterval = clockSeconds(1.0 / 30.0);
    static constexpr double duration = 2.4;

    explicit ReadyToExploreArtwork(bool compact, QWidget* parent = nullptr);

    // A negative elapsed time (a frame before the artwork came on screen) gives the start.
    static Timing timing(double elapsedSeconds);
    static Layout layout(const Timing& timing);
    // Draws the scene on the 320 × 280 canvas whose top-left corner is the painter's origin.
    static void paint(QPainter& painter, const Timing& timing, Appearance appearance);
    // Draws the artwork as the widget does in an area of `size`.
    static void paintFrame(QPainter& painter, QSizeF size, bool compact, const Timing& timing, Appearance appearance);

protected:
    void paintAt(QPainter& painter, Clock::Duration at) override;

private:
    // The values drawn for a frame at `now`: the final pose under reduce motion.
    Timing timingAt(Clock::Duration now) const;
};
