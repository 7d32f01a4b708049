#pragma once

#include "core/Clock.h"

#include <QWidget>

class QPainter;

// The indeterminate activity indicator: twelve spokes around a centre, the brightest one turning
// once a second on the kit's frames while the spinner is on screen. Under reduce motion it stands
// still. Its ink is the primary foreground of the appearance it is drawn in (white in the dark
// scheme). For accessibility it is a busy indicator.
class ActivitySpinner : public QWidget
{
    Q_OBJECT
public:
    enum class Size
    {
        small,
        regular,
    };

    explicit ActivitySpinner(Size size = Size::regular, QWidget* parent = nullptr);

    static constexpr int spokeCount = 12;
    static constexpr Clock::Duration period = std::chrono::seconds(1);
    // The frame of each size.
    static constexpr int smallSide = 16;
    static constexpr int regularSide = 32;

    // The spoke drawn brightest at `now` (still: 0).
    static int leadingSpoke(Clock::Duration now, bool still);
    // Draws the spokes centred in `box`, spoke `leading` at full strength and the ones behind it fading.
    static void paint(QPainter& painter, const QRectF& box, int leading, const QColor& ink);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Asks for a repaint at every spoke while shown and moving, for none otherwise.
    void keepTurning();

    Size m_size;
};
