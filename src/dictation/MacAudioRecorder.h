#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "dictation/MicrophoneActivity.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class Microphone;

// Records one voice input from the default microphone into "Captures/capture-<UUID>.m4a" of the
// shared store root it is given (AAC, 24000 Hz, mono, 64 kbit/s, at most 295 s) and publishes a smoothed level
// meter while it records. Lives on the UI thread; encoding and file work run on a worker thread of
// its own, one job at a time in the order asked.
class MacAudioRecorder : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds maximumDuration{295};
    static constexpr Clock::Duration meterPeriod = clockSeconds(1.0 / 30.0);

    // `storeRoot` is the shared store's root the application uses (none: the store's default root,
    // InputSharedStorage::rootDirectory(), resolved at every start).
    MacAudioRecorder(std::shared_ptr<Clock> clock, std::unique_ptr<Microphone> microphone,
                     std::optional<QString> storeRoot, QObject* parent = nullptr);
    // Waits for the worker: a recording still running is left incomplete on disk and removed by the
    // next start or by the purge at start-up.
    ~MacAudioRecorder() override;

    // The level meter; silent while idle.
    const MicrophoneActivity& activity() const { return m_activity; }
    // Seconds recorded so far; 0 when a recording starts, kept after it stops.
    double elapsed() const { return m_elapsed; }
    // A recording is running (or starting).
    bool isRecording() const { return m_recording != nullptr; }

    // Called on every meter tick once the maximum duration is reached, and once when the recording
    // stops by itself at that duration; the owner then stops it.
    std::function<void()> onLimit;
    // Called when a running recording fails, after it has been discarded.
    std::function<void(std::exception_ptr)> onFailure;

    // Starts a recording; does nothing while one runs. Deletes the earlier capture files first.
    // Throws the store's errors (root, "Captures") and the file's, InputFailure
    // "INPUT_AUDIO_UNAVAILABLE" when there is no input device or it cannot start (no file is left),
    // and CancellationError when a stop overtakes the start.
    QCoro::Task<void> start();
    // Ends the recording, silences the meter and hands over the finished file (trailer written,
    // closed); the recorder forgets it. Nothing without a recording, or when the file could not be
    // finished (it is removed then).
    QCoro::Task<std::optional<QString>> stop();
    // stop(), then deletes the file; deletion errors are ignored.
    QCoro::Task<void> discard();

    // The folder of the recordings, "Captures" in the shared store root `storeRoot` (none: the
    // store's default root), created owner-only when missing. Blocking file work: never on the UI
    // thread.
    static QString capturesDirectory(const std::optional<QString>& storeRoot);
    // Deletes every "capture-*.m4a" in it and nothing else; deletion errors are ignored, the
    // store's and the listing's are thrown. Blocking: the application runs it once at start-up off
    // the UI thread, and every start runs it.
    static void purgeCaptures(const std::optional<QString>& storeRoot);

signals:
    void activityChanged();
    void elapsedChanged();

private:
    struct Session;

    static QString prepareCaptures(const std::optional<QString>& storeRoot);
    static bool finishFile(Session& session);

    void receive(const QByteArray& pcm);
    void meterTick();
    void limitReached(const std::shared_ptr<Session>& session);
    void fail(const std::shared_ptr<Session>& session, std::exception_ptr error);
    void setActivity(const MicrophoneActivity& activity);
    void setElapsed(double elapsed);

    static QCoro::Task<void> runMeter(QPointer<MacAudioRecorder> self, std::shared_ptr<Clock> clock,
                                      CancellationToken token, Clock::Duration start);
    static QCoro::Task<void> failAfterDiscard(QPointer<MacAudioRecorder> self, std::exception_ptr error);

    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<Microphone> m_microphone;
    std::optional<QString> m_storeRoot;
    MicrophoneActivity m_activity = MicrophoneActivity::silent();
    double m_elapsed = 0;
    std::shared_ptr<Session> m_recording;
    std::optional<CancellationSource> m_meter;
    std::optional<QString> m_file;
    QThreadPool m_worker;
};
