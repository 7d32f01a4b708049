#pragma once

#include <QByteArray>
#include <QObject>

#include <optional>

// The system's default audio input, delivering interleaved signed 16-bit PCM. Lives on the thread
// that made it (the UI thread) and reports there.
class Microphone : public QObject
{
    Q_OBJECT

public:
    struct Format
    {
        int sampleRate = 0;
        int channelCount = 0;
    };

    using QObject::QObject;
    ~Microphone() override;

    // Opens the default input device and starts capturing. Nothing when there is no input device or
    // it cannot be started. Starting a running microphone restarts it.
    virtual std::optional<Format> start() = 0;
    // Stops capturing; no signal follows. Stopping a stopped microphone does nothing.
    virtual void stop() = 0;

signals:
    // PCM captured since the last report: whole frames in the format start() gave.
    void captured(const QByteArray& pcm);
    // The device failed or went away while capturing; the microphone has stopped.
    void failed();
};
