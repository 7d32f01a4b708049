/*
 * Turns microphone activity into bar heights and a spoken reading. setActivity computes one target
 * per bar and either animates or jumps each Animation to it; paintEvent then samples them at the
 * environment's time and hands the values to the static paint. The accessible value comes from the
 * stored activity's level instead, so it changes at once while the bars are still moving.
 */
#include "ui/kit/AudioBars.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/OneAccessibleElement.h"

#include <QPainter>

AudioBars::AudioBars(QWidget* parent) : QWidget(parent)
{
    // One element for the whole meter, its bars unexposed, with the meter's reading as its value.
    OneAccessibleElement::install<AudioBars, QAccessible::Indicator>();
    setFixedSize(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(tr("Microphone level"));
}

std::array<double, AudioBars::barCount> AudioBars::barValues(const MicrophoneActivity& activity, bool reduceMotion)
{
    std::array<double, barCount> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Clamping keeps each bar between 3 and 28 px tall, within the 30 px frame.
        values[i] = std::clamp(reduceMotion ? activity.level : activity.bars[i], 0.0, 1.0);
    }
    return values;
}

QString AudioBars::levelDescription(double level)
{
    // The comparison is strict: a level of exactly 0.03 still reads as listening.
    return level > voiceLevel ? tr("Hearing your voice") : tr("Listening");
}

void AudioBars::paint(QPainter& painter, const QRectF& box, const std::array<double, barCount>& values)
{
    // Gaps lie only between bars, one fewer than the bars. Eleven bars take 33 + 30 = 63 px, so in
    // the 78 px frame the first starts at 7.5.
    const qreal width = barCount * barWidth + (barCount - 1) * barSpacing;
    const qreal left = box.center().x() - width / 2;
    QColor white(Qt::white);
    white.setAlphaF(float(opacity));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white);
    for (int i = 0; i < barCount; ++i) {
        // A value of 0 still leaves a 3 px dot, and 0.5 gives 15.5 px. Bars grow up and down alike
        // from the vertical centre.
        const qreal height = heightRange * values[std::size_t(i)] + minimumHeight;
        const QRectF bar(left + i * (barWidth + barSpacing), box.center().y() - height / 2, barWidth, height);
        painter.drawRoundedRect(bar, barWidth / 2, barWidth / 2);
    }
    painter.restore();
}

std::array<double, AudioBars::barCount> AudioBars::shownValues() const
{
    // The time is read once so that all the bars are sampled at the same moment.
    const Clock::Duration now = KitEnvironment::current().now();
    std::array<double, barCount> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = m_bars[i].value(now);
    }
    return values;
}

QString AudioBars::accessibleValue() const
{
    return levelDescription(m_activity.level);
}

void AudioBars::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), shownValues());
}

void AudioBars::setActivity(const MicrophoneActivity& activity, bool animated)
{
    KitEnvironment& environment = KitEnvironment::current();
    const auto values = barValues(activity, environment.reduceMotion());
    for (int i = 0; i < barCount; ++i) {
        Animation& bar = m_bars[std::size_t(i)];
        if (animated) {
            environment.animate(this, bar, values[std::size_t(i)], animationDuration, Easing::linear);
        } else {
            bar.jump(values[std::size_t(i)]);
        }
    }
    // jump() only changes the numbers, so the repaint has to be asked for here.
    if (!animated) {
        update();
    }
    // The old reading has to be taken before m_activity is replaced. Assistive technology is told
    // only when the text changes: going from 0.01 to 0.02 sends nothing, from 0.02 to 0.05 sends
    // one event.
    const QString before = accessibleValue();
    m_activity = activity;
    if (accessibleValue() != before && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, accessibleValue());
        QAccessible::updateAccessibility(&event);
    }
}
