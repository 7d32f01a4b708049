#pragma once

#include "platform/Microphone.h"

#include <QByteArray>
#include <QPointer>

#include <memory>

class QAudioSource;
class QIODevice;
class QMediaDevices;

// The default input through Qt Multimedia (PulseAudio or PipeWire underneath), at the device's
// preferred rate and channel count.
class QtMicrophone final : public Microphone
{
    Q_OBJECT

public:
    explicit QtMicrophone(QObject* parent = nullptr);
    ~QtMicrophone() override;

    std::optional<Format> start() override;
    void stop() override;

private:
    void readAvailable();
    void checkState();
    void checkDevices();
    void fail();

    QMediaDevices* m_devices;
    QByteArray m_deviceId;
    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_stream;
    int m_frameBytes = 0;
    QByteArray m_partial;
};
