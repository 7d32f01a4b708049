#pragma once

#include "core/Clock.h"
#include "ui/kit/Animation.h"
#include "ui/kit/Palette.h"
#include "ui/onboarding/SoftShadow.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QPainter;

// The picture of the permission walkthrough: a mock settings window, 720 × 620, with the settings
// sidebar and a pane for the microphone or the accessibility permission that lists Quibrel with
// its switch. While the permission is missing, a pointer glides onto the switch, presses it and the
// switch turns on; the loop lasts 5.6 s and restarts whenever the pane or the granted state
// changes. The window keeps its size and is scaled as a whole to fit the widget, centred.
class WalkthroughPicture : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSizeF canvas{720, 620};
    static constexpr double loopSeconds = 5.6;
    static constexpr Clock::Duration switchDuration = clockSeconds(0.16);
    // The pointer's box, and where its top-left corner starts and comes to rest on the canvas.
    static constexpr QSizeF pointerBox{38, 40};
    static constexpr QPointF pointerStart{574, 215.6};
    static constexpr QPointF pointerRest{665, 106.6};

    // What the loop shows at one phase.
    struct Frame
    {
        bool switchOn = false;
        bool pressed = false;
        // The smoothstep share of the pointer's way to the switch.
        double travel = 0;
        // The top-left corner of the pointer's box on the canvas.
        QPointF pointer;
        // 1 while the pointer shows, else 0.
        double pointerOpacity = 0;
        double ringDiameter = 24;
        double ringOpacity = 0;
        double arrowScale = 1;
    };

    // The loop's phase for the seconds since its start, keeping their sign.
    static double phase(double elapsedSeconds);
    // The loop at phase `p` (not granted, motion allowed); a negative phase shows the start.
    static Frame frame(double p);
    // The scale of the canvas in a box of `box`, and the rectangle it fills there.
    static qreal scale(QSizeF box);
    static QRectF canvasRect(QSizeF box);

    // Draws the window on the canvas (top-left at the painter's origin) with the switch at
    // `switchValue` (0 off, 1 on).
    void paintWindow(QPainter& painter, bool microphone, double switchValue, Appearance appearance);
    // Draws the pointer of `frame` on the canvas.
    void paintPointer(QPainter& painter, const Frame& frame);

    WalkthroughPicture(bool microphone, bool granted, int height, QWidget* parent = nullptr);
    ~WalkthroughPicture() override;

    bool microphone() const { return m_microphone; }
    bool granted() const { return m_granted; }
    // Each change restarts the loop.
    void setMicrophone(bool microphone);
    void setGranted(bool granted);

    // The start of the current loop (the kit clock's uptime).
    Clock::Duration epoch() const { return m_epoch; }
    // What is drawn for a frame at `now`: the granted picture, the still picture under reduce
    // motion, else the loop.
    Frame frameAt(Clock::Duration now) const;
    // The switch as last drawn, 0 off to 1 on, read at `now`.
    double switchValue(Clock::Duration now) const { return m_switch.value(now); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Whether frames are being produced.
    bool isAnimating() const;
    void restart();
    void followTimeline();

    bool m_microphone;
    bool m_granted;
    Clock::Duration m_epoch;
    Animation m_switch;
    SoftShadow m_windowShadow;
    SoftShadow m_arrowShadow;
};
