/*
 * Records the default input as 16-bit PCM and emits it through captured() in whole frames. start()
 * opens the device and connects its signals, and readAvailable() then runs whenever data arrives.
 * A stream error, a change of the device list and a periodic check can each find the device lost;
 * all lead to fail(), which stops the recording and then emits failed(). stop() clears what
 * belongs to one recording, so start() can follow it.
 */
#include "platform/linux/audioinput/QtMicrophone.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>

QtMicrophone::QtMicrophone(std::shared_ptr<Clock> clock, QObject* parent)
    : Microphone(parent), m_clock(std::move(clock))
{
}

QtMicrophone::~QtMicrophone()
{
    stop();
}

std::optional<Microphone::Format> QtMicrophone::start()
{
    stop();
    // The sound server is reached with the first recording, not when the program starts.
    if (!m_devices) {
        m_devices = new QMediaDevices(this);
        // A device that is unplugged (or a sound server that goes away) may leave the stream silent
        // rather than failed: the list of devices tells. Qt 6.4's PulseAudio backend never announces
        // a change of that list, so a running microphone also looks at it now and then.
        connect(m_devices, &QMediaDevices::audioInputsChanged, this, &QtMicrophone::checkDevices);
    }
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        return std::nullopt;
    }
    QAudioFormat format = device.preferredFormat();
    // The device's own rate and channel count are kept, but the samples are always 16-bit
    // integers; 48 kHz mono is the only fallback.
    format.setSampleFormat(QAudioFormat::Int16);
    if (format.sampleRate() <= 0 || format.channelCount() <= 0 || !device.isFormatSupported(format)) {
        format.setSampleRate(48000);
        format.setChannelCount(1);
        if (!device.isFormatSupported(format)) {
            return std::nullopt;
        }
    }
    // Held locally until it runs, so a failed start leaves the members in their stopped state.
    auto source = std::make_unique<QAudioSource>(device, format);
    QIODevice* stream = source->start();
    if (!stream || source->error() != QAudio::NoError || source->state() == QAudio::StoppedState) {
        source->stop();
        return std::nullopt;
    }
    m_deviceId = device.id();
    m_frameBytes = format.bytesPerFrame();
    m_source = std::move(source);
    m_stream = stream;
    // Connected only after the checks above, so an error while opening is reported by the empty
    // result and not also by failed().
    connect(m_stream, &QIODevice::readyRead, this, &QtMicrophone::readAvailable);
    connect(m_source.get(), &QAudioSource::stateChanged, this, &QtMicrophone::checkState);
    CancellationSource watch;
    m_watch = watch;
    // The returned task is not kept: the coroutine runs on by itself until it is cancelled or the
    // microphone is gone.
    watchDevice(QPointer<QtMicrophone>(this), m_clock, watch.token());
    return Format{format.sampleRate(), format.channelCount()};
}

void QtMicrophone::stop()
{
    if (m_watch) {
        m_watch->cancel();
        m_watch.reset();
    }
    if (!m_source) {
        return;
    }
    // Disconnected before stopping, because stopping changes the source's state and would
    // otherwise call back into checkState().
    m_source->disconnect(this);
    if (m_stream) {
        m_stream->disconnect(this);
    }
    m_source->stop();
    m_source.reset();
    m_stream = nullptr;
    m_deviceId.clear();
    // Leftover bytes of this recording must not end up in front of the next one, which may have
    // another frame size.
    m_partial.clear();
}

void QtMicrophone::readAvailable()
{
    if (!m_stream) {
        return;
    }
    QByteArray data = m_stream->readAll();
    if (data.isEmpty()) {
        return;
    }
    if (!m_partial.isEmpty()) {
        data.prepend(m_partial);
        m_partial.clear();
    }
    // Only whole frames leave: a read may end inside one.
    const qsizetype whole = data.size() - data.size() % m_frameBytes;
    // In 16-bit stereo a frame is 4 bytes: of 10 bytes read, 8 are emitted and 2 kept, to be put
    // before the next read.
    if (whole < data.size()) {
        m_partial = data.mid(whole);
        data.truncate(whole);
    }
    if (!data.isEmpty()) {
        emit captured(data);
    }
}

void QtMicrophone::checkState()
{
    // A stop without an error is not a failure and is not reported.
    if (m_source && m_source->state() == QAudio::StoppedState && m_source->error() != QAudio::NoError) {
        fail();
    }
}

void QtMicrophone::checkDevices()
{
    if (!m_source) {
        return;
    }
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    // Compared with the device in use, not the current default, so choosing another default input
    // does not end the recording.
    const bool present =
        std::any_of(inputs.begin(), inputs.end(), [&](const QAudioDevice& input) { return input.id() == m_deviceId; });
    if (!present) {
        fail();
    }
}

// Static, with a guarded pointer and its own copies of the clock and token, because the microphone
// may be destroyed while the coroutine sleeps.
QCoro::Task<void> QtMicrophone::watchDevice(QPointer<QtMicrophone> self, std::shared_ptr<Clock> clock,
                                            CancellationToken token)
{
    while (true) {
        try {
            auto sleeping = clock->sleepFor(deviceCheckPeriod, token);
            co_await sleeping;
        } catch (...) {
            co_return; // stopped
        }
        if (!self || token.isCancelled()) {
            co_return;
        }
        self->checkDevices();
    }
}

void QtMicrophone::fail()
{
    // Stopping first lets a receiver of failed() call start() again straight away.
    stop();
    emit failed();
}
