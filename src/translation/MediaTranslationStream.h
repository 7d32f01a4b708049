#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "service/ServiceContext.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class InputAuthentication;
class MediaPCMReader;
class MediaStreamSocket;
class VideoAudioEncoder;
class WebSocketConnector;

// Streams a local media file's audio to the service's realtime video translation task while the
// file plays, and hands the service's events back. For one start it opens the file's audio at the
// playback position, makes an Opus encoder, connects a WebSocket with the signed-in session's
// credentials, registers the client and starts the task; then three loops run: one reads a second
// of audio at a time, encodes and sends it (at most about 30 s ahead of playback) and finishes the
// task at the end of the file, one answers pings and passes every other event on, and a heartbeat
// pings the service every 20 s.
//
// Lives on the UI thread with its loops and callbacks. Every start and every stop takes a new run
// token; the loops hold the stream weakly and compare their start's token after every wait, so that
// nothing of an older start acts or calls back once a stop or a newer start has come. The stream
// never retries or reconnects; its owner starts again.
class MediaTranslationStream : public QObject
{
    Q_OBJECT

public:
    struct Dependencies
    {
        // The service address, the identity headers, the shared session (whose trusted authorities
        // the WebSocket trusts too) and the clock of every wait.
        ServiceContext service;
        std::shared_ptr<InputAuthentication> authentication;
        // Makes the task's WebSocket connection. Without it, or when it makes none, a start fails as
        // with a refused connection.
        std::shared_ptr<WebSocketConnector> sockets;
    };

    static constexpr std::chrono::seconds handshakeTimeout{25};
    static constexpr std::chrono::seconds heartbeatInterval{20};
    static constexpr std::chrono::seconds pongTimeout{20};
    static constexpr std::chrono::milliseconds pacingPoll{150};
    // Audio is read only while what was sent is at most this far ahead of playback, in seconds.
    static constexpr double maxLead = 30;
    static constexpr const char* model = "gummy-realtime-v1";

    explicit MediaTranslationStream(Dependencies dependencies, QObject* parent = nullptr);
    ~MediaTranslationStream() override;

    // Every event of the current task but pings, with the task id and the start position in
    // milliseconds.
    std::function<void(const QJsonObject& message, const QString& taskID, qint64 startMilliseconds)> onMessage;
    // Failures of the loops after the start.
    std::function<void(std::exception_ptr error)> onFailure;
    // The playback position in seconds.
    std::function<double()> position = [] { return 0.0; };
    // The media time in seconds up to which audio has been sent.
    std::function<void(double seconds)> onBuffered;

    // Starts a task for the file at `at` seconds, reading `audioTrackID` (the file's default audio
    // stream when none). Returns the media duration once the run-task frame has been sent and the
    // loops run; no answer of the service is awaited. Fails with the reader's error; with
    // TranslationServiceError ("Unable to initialize audio encoding. Try again.") when no encoder
    // can be made; with the credentials' error; with URLError::unsupportedURL, before connecting,
    // for a service address that gives no WebSocket address; with the send's URLError (an untrusted
    // certificate, a refused connection, a handshake over 25 s; URLError::cancelled when a stop
    // closed the socket under a send); and with CancellationError when the session belongs to
    // another user, a stop or newer start came meanwhile or `cancel` fired.
    // Virtual, as are stop and the destructor, so that the session tests can stand in a scripted stream.
    virtual QCoro::Task<double> start(QUuid userID, QUrl url, QUuid mediaID, QString source, QString target, double at,
                                      std::optional<int> audioTrackID, CancellationToken cancel = {});
    // Ends the current start at once: the loops stop, the socket closes with 1001 (going away) and the
    // reader closes. No finish-task is sent.
    virtual QCoro::Task<void> stop();

    // The task id of the current start (upper-case UUID text).
    const QString& taskID() const { return m_taskID; }
    // The service has reported "task-finished" for the current start.
    bool completed() const { return m_completed; }

    // The WebSocket address of the task for `userID` under the service base URL: https becomes wss,
    // and plain http, which the service address allows only to a loopback host, becomes ws. None for
    // any other address.
    static std::optional<QUrl> socketURL(const QUrl& base, const QUuid& userID);

private:
    struct Start;

    static QCoro::Task<double> starting(QPointer<MediaTranslationStream> self, Start start);
    static QCoro::Task<void> sendLoop(QPointer<MediaTranslationStream> self, QUuid run, CancellationToken cancel,
                                      std::shared_ptr<MediaStreamSocket> socket,
                                      std::shared_ptr<VideoAudioEncoder> encoder, QString taskID, double at,
                                      double duration, std::shared_ptr<Clock> clock);
    static QCoro::Task<void> receiveLoop(QPointer<MediaTranslationStream> self, QUuid run, CancellationToken cancel,
                                         std::shared_ptr<MediaStreamSocket> socket, QString taskID,
                                         qint64 startMilliseconds);
    static QCoro::Task<void> heartbeatLoop(QPointer<MediaTranslationStream> self, QUuid run, CancellationToken cancel,
                                           std::shared_ptr<MediaStreamSocket> socket, std::shared_ptr<Clock> clock);
    // Passes `error` to onFailure while the loop's start is current, not cancelled and not completed;
    // otherwise drops it.
    static void report(const QPointer<MediaTranslationStream>& self, const QUuid& run, const CancellationToken& cancel,
                       std::exception_ptr error);
    static bool current(const QPointer<MediaTranslationStream>& self, const QUuid& run,
                        const CancellationToken& cancel);

    Dependencies m_dependencies;
    std::unique_ptr<MediaPCMReader> m_reader;
    std::shared_ptr<MediaStreamSocket> m_socket;
    // Cancels the loops of the current start.
    std::optional<CancellationSource> m_loops;
    QString m_taskID;
    QUuid m_run = QUuid::createUuid();
    bool m_completed = false;
};
