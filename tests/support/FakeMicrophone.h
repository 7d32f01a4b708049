#pragma once

#include "platform/Microphone.h"

#include <QVector>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

// A microphone a test plays sound into: start() answers the format a test sets (none: no input
// device), feed() delivers PCM as a device would, fail() makes the device go away.
class FakeMicrophone final : public Microphone
{
    Q_OBJECT

public:
    std::optional<Format> format = Format{48000, 1};
    bool running = false;
    int starts = 0;

    std::optional<Format> start() override
    {
        ++starts;
        running = format.has_value();
        return format;
    }
    void stop() override { running = false; }

    // Delivers PCM while running; gives whether it was delivered.
    bool feed(const QByteArray& pcm)
    {
        if (!running) {
            return false;
        }
        emit captured(pcm);
        return true;
    }

    void fail()
    {
        running = false;
        emit failed();
    }

    // `frames` frames of a sine tone at `amplitude` (0 to 1 of full scale) in every channel of the
    // format, continuing from `offset` frames into the tone.
    static QByteArray tone(const Format& format, std::int64_t frames, double amplitude, double frequency = 440,
                           std::int64_t offset = 0)
    {
        QByteArray pcm(static_cast<qsizetype>(frames * format.channelCount) * 2, Qt::Uninitialized);
        auto* samples = reinterpret_cast<std::int16_t*>(pcm.data());
        for (std::int64_t i = 0; i < frames; ++i) {
            const double t = double(i + offset) / format.sampleRate;
            const auto value = static_cast<std::int16_t>(
                std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * frequency * t)));
            for (int c = 0; c < format.channelCount; ++c) {
                samples[i * format.channelCount + c] = value;
            }
        }
        return pcm;
    }
};
