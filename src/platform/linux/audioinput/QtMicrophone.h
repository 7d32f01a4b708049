#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "platform/Microphone.h"

#include <QByteArray>
#include <QPointer>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QAudioSource;
class QIODevice;
class QMediaDevices;

// The default input through Qt Multimedia (PulseAudio or PipeWire underneath), at the device's
// preferred rate and channel count.
class QtMicrophone final : public Microphone
{
    Q_OBJECT

public:
    // How often a running microphone checks that its device is still there.
    static constexpr Clock::Duration deviceCheckPeriod = std::chrono::milliseconds(250);

    explicit QtMicrophone(std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    ~QtMicrophone() override;

    std::optional<Format> start() override;
    void stop() override;

private:
    void readAvailable();
    void checkState();
    void checkDevices();
    void fail();
    static QCoro::Task<void> watchDevice(QPointer<QtMicrophone> self, std::shared_ptr<Clock> clock,
                                         CancellationToken token);

    std::shared_ptr<Clock> m_clock;
    QMediaDevices* m_devices = nullptr;
    std::optional<CancellationSource> m_watch;
    QByteArray m_deviceId;
    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_stream;
    int m_frameBytes = 0;
    QByteArray m_partial;
};
