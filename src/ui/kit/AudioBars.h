#pragma once

#include "dictation/MicrophoneActivity.h"
#include "ui/kit/Animation.h"

#include <QWidget>

#include <array>

class QPainter;

// The microphone level meter: eleven thin white capsules in a 78 × 30 frame that follow the
// activity they are given (the central model's published microphone activity while a dictation
// records), moving to each new value over one metering interval. Under reduce motion every bar
// shows the overall level and changes without animation. For accessibility the meter is one
// element, "Microphone level", whose value says whether a voice is heard.
class AudioBars : public QWidget
{
    Q_OBJECT
public:
    explicit AudioBars(QWidget* parent = nullptr);

    static constexpr int barCount = MicrophoneActivity::barCount;
    static constexpr QSize frame{78, 30};
    static constexpr qreal barWidth = 3;
    static constexpr qreal barSpacing = 3;
    static constexpr qreal minimumHeight = 3;
    static constexpr qreal heightRange = 25;
    static constexpr qreal opacity = 0.94;
    // Above this level the meter reads as hearing a voice.
    static constexpr double voiceLevel = 0.03;
    // One metering interval of the recorder.
    static constexpr Clock::Duration animationDuration = clockSeconds(MicrophoneActivity::tickSeconds);

    // Draws the bars for `values` centred in `box`.
    static void paint(QPainter& painter, const QRectF& box, const std::array<double, barCount>& values);

    // Shows `activity`: the bars move to it (or stand there at once, not `animated`), the
    // accessibility value follows its level.
    void setActivity(const MicrophoneActivity& activity, bool animated = true);

    // The accessibility value for the current level.
    QString accessibleValue() const;

    QSize sizeHint() const override { return frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The value each bar shows for `activity`, 0 to 1.
    static std::array<double, barCount> barValues(const MicrophoneActivity& activity, bool reduceMotion);
    // "Hearing your voice" above the voice level, else "Listening".
    static QString levelDescription(double level);
    // The values the bars show at this moment of their animation.
    std::array<double, barCount> shownValues() const;

    MicrophoneActivity m_activity = MicrophoneActivity::silent();
    std::array<Animation, barCount> m_bars;
};
