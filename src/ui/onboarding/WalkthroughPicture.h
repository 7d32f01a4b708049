#pragma once

#include "core/Clock.h"
#include "ui/kit/Animation.h"
#include "ui/kit/Palette.h"
#include "ui/onboarding/SoftShadow.h"
#include "ui/onboarding/WalkthroughLoop.h"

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
    static constexpr Clock::Duration switchDuration = clockSeconds(0.16);

    WalkthroughPicture(bool microphone, bool granted, int height, QWidget* parent = nullptr);
    ~WalkthroughPicture() override;

    bool microphone() const { return m_loop.microphone(); }
    bool granted() const { return m_loop.granted(); }
    // Each change restarts the loop.
    void setMicrophone(bool microphone);
    void setGranted(bool granted);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The scale of the canvas in a box of `box`, and the rectangle it fills there, centred.
    static qreal scale(QSizeF box);
    static QRectF canvasRect(QSizeF box);

    // Draws the window on the canvas (top-left at the painter's origin) with the switch at
    // `switchValue` (0 off, 1 on).
    void paintWindow(QPainter& painter, bool microphone, double switchValue, Appearance appearance);
    // Draws the pointer of `frame` on the canvas.
    void paintPointer(QPainter& painter, const WalkthroughLoop::Frame& frame);

    // Whether frames are being produced.
    bool isAnimating() const;
    void restarted();
    void followTimeline();

    WalkthroughLoop m_loop;
    Animation m_switch;
    SoftShadow m_windowShadow;
    SoftShadow m_arrowShadow;
};
