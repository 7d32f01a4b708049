/*
 * Builds the JSON frames of the translation task, derives its WebSocket address and runs the
 * coroutines that carry a file's audio to the service. A start works in a fixed order: open the
 * file, make the encoder, get credentials, connect, send register-client, send run-task, then
 * launch the three loops. The loops share one socket, and they share the stream's run id and
 * completed flag through a weak pointer. The coroutines are static and hold what they need by
 * value, so the stream may be destroyed while they are suspended. After a wait, the weak pointer
 * has to be checked before the stream is touched again.
 */
#include "translation/MediaTranslationStream.h"

#include "audio/VideoAudioEncoder.h"
#include "core/CancellationError.h"
#include "core/InputCredentials.h"
#include "core/InputDecodingError.h"
#include "core/TranslationServiceError.h"
#include "core/TranslationTexts.h"
#include "core/URLError.h"
#include "core/UuidText.h"
#include "platform/WebSocketConnector.h"
#include "service/InputAuthentication.h"
#include "translation/MediaPCMReader.h"
#include "translation/MediaStreamSocket.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QSysInfo>

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcVideoTranslation, "com.duskmarrowfield.wrenikmacos.VideoTranslation")

// 16 kHz mono 16-bit PCM.
constexpr double pcmBytesPerSecond = 32000;

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The receive loop compares task ids as exact strings, case included, so an id has to be kept as
// the text that was sent and not formatted again in another way.
QString upperCaseUuid()
{
    return UuidText::format(QUuid::createUuid());
}

// Has to be sent before the run-task frame of the same start, and both carry the same client id
// and media id.
QByteArray registerClientFrame(const QString& clientID, const QUuid& mediaID)
{
    return compact({
        {QStringLiteral("header"), QJsonObject{{QStringLiteral("action"), QStringLiteral("register-client")},
                                               {QStringLiteral("streaming"), QStringLiteral("duplex")}}},
        {QStringLiteral("payload"),
         QJsonObject{{QStringLiteral("input"), QJsonObject{{QStringLiteral("client_id"), clientID},
                                                           {QStringLiteral("media_id"), UuidText::format(mediaID)}}}}},
    });
}

// The values of one run-task frame. `at` and `duration` are in seconds; the frame turns them into
// whole milliseconds.
struct RunTask
{
    QString taskID;
    QString clientID;
    QUuid mediaID;
    QString source;
    QString target;
    double at = 0;
    double duration = 0;
};

QByteArray runTaskFrame(const RunTask& task)
{
    // Format and sample rate come from the encoder's own constants, so what the frame announces
    // changes together with the audio that is sent.
    const QJsonObject parameters{
        {QStringLiteral("format"), QString::fromLatin1(VideoAudioEncoder::format)},
        {QStringLiteral("sample_rate"), VideoAudioEncoder::sampleRate},
        {QStringLiteral("source_language"), task.source},
        {QStringLiteral("transcription_enabled"), true},
        {QStringLiteral("translation_enabled"), true},
        {QStringLiteral("translation_target_languages"), QJsonArray{task.target}},
    };
    const QString media = UuidText::format(task.mediaID);
    // Times are cut, not rounded, to milliseconds: 12.3456 s becomes 12345. The receive loop gets
    // its start position by the same truncation, so both agree. The reason depends on the position
    // alone: a start at 0 is "initial" even when the user sought back there, and a start at any
    // later position is "seek". The media id also serves as the usage session id and the task id
    // as the attempt id, so a new start of the same file changes only the latter.
    const QJsonObject input{
        {QStringLiteral("client_id"), task.clientID},
        {QStringLiteral("media_id"), media},
        {QStringLiteral("position"), static_cast<qint64>(std::trunc(task.at * 1000))},
        {QStringLiteral("usage_session_id"), media},
        {QStringLiteral("attempt_id"), task.taskID},
        {QStringLiteral("attempt_reason"), task.at > 0 ? QStringLiteral("seek") : QStringLiteral("initial")},
        // The service tells its clients apart by these two values; they stay as they are.
        {QStringLiteral("platform"), QStringLiteral("macos")},
        {QStringLiteral("video_duration_ms"), static_cast<qint64>(std::trunc(task.duration * 1000))},
        {QStringLiteral("app_version"), QStringLiteral("1.0")},
        {QStringLiteral("os_version"), QSysInfo::prettyProductName()},
    };
    return compact({
        {QStringLiteral("header"), QJsonObject{{QStringLiteral("action"), QStringLiteral("run-task")},
                                               {QStringLiteral("task_id"), task.taskID},
                                               {QStringLiteral("streaming"), QStringLiteral("duplex")}}},
        {QStringLiteral("payload"),
         QJsonObject{{QStringLiteral("task"), QStringLiteral("video_translation")},
                     {QStringLiteral("model"), QString::fromLatin1(MediaTranslationStream::model)},
                     {QStringLiteral("parameters"), parameters},
                     {QStringLiteral("input"), input}}},
    });
}

// `taskID` has to be the id sent in run-task. The payload carries an empty input object, since all
// audio has gone out as binary messages before.
QByteArray finishTaskFrame(const QString& taskID)
{
    return compact({
        {QStringLiteral("header"), QJsonObject{{QStringLiteral("action"), QStringLiteral("finish-task")},
                                               {QStringLiteral("task_id"), taskID},
                                               {QStringLiteral("streaming"), QStringLiteral("duplex")}}},
        {QStringLiteral("payload"), QJsonObject{{QStringLiteral("input"), QJsonObject{}}}},
    });
}

// Names its kind under "event", where the frames that drive the task use "action", and carries no
// task id.
QByteArray pongFrame()
{
    return compact({{QStringLiteral("header"), QJsonObject{{QStringLiteral("event"), QStringLiteral("pong")}}}});
}

// The system's authorities and those the shared session trusts besides them (a test's own); the
// peer is always verified.
WebSocketConnection::Trust socketTrust(const ServiceContext& service)
{
    WebSocketConnection::Trust trust;
    if (service.transport) {
        trust.extraCertificateAuthorities = service.transport->options().extraCertificateAuthorities;
    }
    return trust;
}

// Whether a URL's host is this machine: "localhost", an address in 127.0.0.0/8, ::1 (with or without
// a scope), or an IPv4 loopback address mapped into IPv6. QUrl has already written an address host in
// its plain form (127.1 as 127.0.0.1, IPv6 without brackets and compressed).
bool isLoopback(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    // A scope is no part of the 16 address bytes compared below, so ::1%lo0 is parsed as ::1.
    const qsizetype scope = text.indexOf('%');
    const QByteArray address = scope < 0 ? text : text.left(scope);
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.constData(), &v6) != 1) {
        return false;
    }
    static constexpr unsigned char loopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static constexpr unsigned char mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(v6.s6_addr, loopback6, sizeof loopback6) == 0 ||
           (std::memcmp(v6.s6_addr, mappedPrefix, sizeof mappedPrefix) == 0 && v6.s6_addr[12] == 127);
}

} // namespace

// The arguments of one start, moved as a whole into the coroutine's frame so that they outlive the
// caller's own. `at` is in seconds.
struct MediaTranslationStream::Start
{
    QUuid userID;
    QUrl url;
    QUuid mediaID;
    QString source;
    QString target;
    double at = 0;
    std::optional<int> audioTrackID;
    CancellationToken cancel;
};

// The task id is filled here so that taskID() has a value before the first start; each start that
// gets as far as its socket replaces it.
MediaTranslationStream::MediaTranslationStream(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_dependencies(std::move(dependencies)), m_reader(std::make_unique<MediaPCMReader>()),
      m_taskID(upperCaseUuid())
{
}

// The loops hold the socket through their own shared pointers, so it can outlive the stream.
// Closing it makes their pending steps fail, and they then find the weak pointer empty and end
// without calling back.
MediaTranslationStream::~MediaTranslationStream()
{
    if (m_loops) {
        m_loops->cancel();
    }
    if (m_socket) {
        m_socket->close(MediaStreamSocket::closeGoingAway);
    }
}

// The address is a copy of the base with scheme and path changed, so host and port carry over. A
// base path of "/api" and one of "/api/" both give "/api/workspaces/<user
// id>/skills/realtime-video-translation", with the user id in lower case.
std::optional<QUrl> MediaTranslationStream::socketURL(const QUrl& base, const QUuid& userID)
{
    QUrl url = base;
    const QString scheme = base.scheme().toLower();
    if (scheme == u"https") {
        url.setScheme(QStringLiteral("wss"));
    } else if (scheme == u"http" && isLoopback(base.host())) {
        url.setScheme(QStringLiteral("ws"));
    } else {
        return std::nullopt;
    }
    QString path = url.path();
    if (!path.endsWith(u'/')) {
        path += u'/';
    }
    url.setPath(path + QStringLiteral("workspaces/") + userID.toString(QUuid::WithoutBraces).toLower() +
                QStringLiteral("/skills/realtime-video-translation"));
    return url;
}

// Not a coroutine itself: it hands a weak pointer and the moved arguments to a static one, which
// therefore never relies on `this` after a wait.
QCoro::Task<double> MediaTranslationStream::start(QUuid userID, QUrl url, QUuid mediaID, QString source, QString target,
                                                  double at, std::optional<int> audioTrackID, CancellationToken cancel)
{
    return starting(QPointer(this), Start{userID, std::move(url), mediaID, std::move(source), std::move(target), at,
                                          audioTrackID, std::move(cancel)});
}

QCoro::Task<double> MediaTranslationStream::starting(QPointer<MediaTranslationStream> self, Start start)
{
    // The local copy identifies this start. A stop or a newer start overwrites m_run, and
    // comparing the two after a wait reveals it.
    const QUuid run = QUuid::createUuid();
    self->m_run = run;
    // Has to be cleared for each start: report() drops errors while it is set, so a value left
    // from a finished task would silence the new one.
    self->m_completed = false;
    const std::shared_ptr<Clock> clock = self->m_dependencies.service.clock;

    // The file is opened before anything touches the network, so an unreadable file fails without
    // a connection. The duration it yields is needed for the run-task frame and as the upper limit
    // of the buffered time.
    auto opening = self->m_reader->open(start.url, start.audioTrackID, start.at);
    const double duration = co_await opening;
    if (!self) {
        throw CancellationError();
    }

    // One encoder for each start, passed on to the send loop, so no encoding state carries over
    // from an earlier position.
    std::shared_ptr<VideoAudioEncoder> encoder;
    try {
        encoder = std::make_shared<VideoAudioEncoder>();
    } catch (const VideoAudioEncoder::Failure&) {
        qCCritical(lcVideoTranslation) << "Opus encoder initialization failed; provider=libopus; PCM fallback disabled";
        throw TranslationServiceError(TranslationTexts::localized(QT_TRANSLATE_NOOP(
                                          "Translation", "Unable to initialize audio encoding. Try again.")),
                                      TranslationServiceError::TelemetryKind::recoverable_runtime);
    }
    qCDebug(lcVideoTranslation) << "Opus encoder ready; provider=libopus; format=opus; sampleRate=16000; channels=1; "
                                   "bitrate=32000; vbr=true; frameMs=20";

    // A copy of the shared pointer keeps the authentication object alive during the wait even if
    // the stream is destroyed.
    const std::shared_ptr<InputAuthentication> authentication = self->m_dependencies.authentication;
    auto authorising = authentication->currentCredentials();
    const InputCredentials credentials = co_await authorising;
    // The wait may have been long enough for the account to change, so the credentials have to
    // belong to the user the start was asked for; otherwise one user's token would be sent to
    // another user's workspace address. `self` is tested first because the run comparison reads
    // through it.
    if (!self || credentials.userId != start.userID || self->m_run != run || start.cancel.isCancelled()) {
        throw CancellationError();
    }

    const std::optional<QUrl> address = socketURL(self->m_dependencies.service.endpoint, start.userID);
    if (!address) {
        throw URLError(URLError::unsupportedURL, QStringLiteral("the service address gives no WebSocket address"));
    }
    WebSocketConnection::Request request{*address, {}};
    const QMap<QByteArray, QByteArray> headers = self->m_dependencies.service.client.headers();
    for (auto header = headers.begin(); header != headers.end(); ++header) {
        request.headers.append({header.key(), header.value()});
    }
    // A fresh id for each connection, so two starts of the same file can be told apart.
    request.headers.append({"X-Request-ID", QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toUtf8()});
    request.headers.append({"Authorization", "Bearer " + credentials.accessToken.toUtf8()});
    // Without the means to connect (the program's WebSocket plugin is missing) the socket fails as
    // a refused one, as for a service that cannot be reached.
    const std::shared_ptr<WebSocketConnector>& sockets = self->m_dependencies.sockets;
    const std::shared_ptr<MediaStreamSocket> socket =
        MediaStreamSocket::make(clock, sockets ? sockets->connection(socketTrust(self->m_dependencies.service),
                                                                     MediaStreamSocket::maxIncomingMessage)
                                               : nullptr);
    // Stored before connecting, so that stop() can close the socket during the handshake. The send
    // waiting below then throws and the start ends with that error.
    self->m_socket = socket;
    socket->open(request, handshakeTimeout);

    self->m_taskID = upperCaseUuid();
    // The frames and loops use this local copy, because a newer start replaces m_taskID while they
    // may still be running.
    const QString taskID = self->m_taskID;
    const QString clientID = upperCaseUuid();
    // This send also waits for the handshake, so a refused connection or a handshake time-out
    // surfaces here and not at open().
    auto registering = socket->sendText(registerClientFrame(clientID, start.mediaID));
    co_await registering;
    auto running = socket->sendText(
        runTaskFrame(RunTask{taskID, clientID, start.mediaID, start.source, start.target, start.at, duration}));
    co_await running;
    // Both sends may have succeeded although the start was given up meanwhile. The socket is
    // dropped here because no loop exists yet that would notice.
    if (!self || self->m_run != run || start.cancel.isCancelled()) {
        socket->cancel();
        throw CancellationError();
    }

    // The loops of an earlier start that was not stopped keep their token: they end at their next
    // look at the run token.
    self->m_loops.emplace();
    const CancellationToken loops = self->m_loops->token();
    // The loops are not awaited. A QCoro task begins running when called and goes on after its
    // task object is dropped, so each loop runs to its first real wait before the next one begins.
    // They report through onFailure, since the caller of start has no task left to catch their
    // errors from.
    sendLoop(self, run, loops, socket, encoder, taskID, start.at, duration, clock);
    receiveLoop(self, run, loops, socket, taskID, static_cast<qint64>(std::trunc(start.at * 1000)));
    heartbeatLoop(self, run, loops, socket, clock);
    co_return duration;
}

// The run id changes before anything is closed. Closing makes the loops' pending steps throw, and
// with the old id no longer current report() drops those errors instead of passing an ordinary
// stop on as a failure.
QCoro::Task<void> MediaTranslationStream::stop()
{
    m_run = QUuid::createUuid();
    if (m_loops) {
        m_loops->cancel();
        m_loops.reset();
    }
    if (m_socket) {
        m_socket->close(MediaStreamSocket::closeGoingAway);
        m_socket.reset();
    }
    m_reader->close();
    co_return;
}

// The weak pointer is tested first, so this may be called after the stream is gone.
bool MediaTranslationStream::current(const QPointer<MediaTranslationStream>& self, const QUuid& run,
                                     const CancellationToken& cancel)
{
    return self && self->m_run == run && !cancel.isCancelled();
}

// Each loop ends right after calling this, so one loop reports at most one failure. A lost
// connection can still reach onFailure from more than one loop until a stop changes the run. Once
// the task is completed errors are dropped, because the service closing the socket is then
// expected.
void MediaTranslationStream::report(const QPointer<MediaTranslationStream>& self, const QUuid& run,
                                    const CancellationToken& cancel, std::exception_ptr error)
{
    if (current(self, run, cancel) && !self->m_completed && self->onFailure) {
        self->onFailure(std::move(error));
    }
}

// `sent` counts media time from the start position, not from zero. With a start at 60 s, playback
// still at 60 and one-second chunks, reading goes on while `sent` is at most 90. The 31st chunk
// brings it to 91, and the loop then polls until playback reaches 61.
QCoro::Task<void> MediaTranslationStream::sendLoop(QPointer<MediaTranslationStream> self, QUuid run,
                                                   CancellationToken cancel, std::shared_ptr<MediaStreamSocket> socket,
                                                   std::shared_ptr<VideoAudioEncoder> encoder, QString taskID,
                                                   double at, double duration, std::shared_ptr<Clock> clock)
{
    double sent = at;
    bool firstQueued = false;
    // Logs only the first buffer of this loop. It is called after a send returns, which means the
    // bytes were written, not that the service confirmed them.
    const auto queued = [&firstQueued] {
        if (!firstQueued) {
            firstQueued = true;
            qCDebug(lcVideoTranslation) << "First Opus audio queued; provider=libopus; format=opus; serverAck=false";
        }
    };
    while (current(self, run, cancel)) {
        if (sent > self->position() + maxLead) {
            try {
                auto waiting = clock->sleepFor(pacingPoll, cancel);
                co_await waiting;
            } catch (...) {
                report(self, run, cancel, std::current_exception());
                co_return;
            }
            // Goes back to the loop's condition, so a stop during the sleep is noticed before the
            // position is read again.
            continue;
        }

        std::optional<QByteArray> chunk;
        try {
            auto reading = self->m_reader->nextChunk();
            chunk = co_await reading;
        } catch (...) {
            report(self, run, cancel, std::current_exception());
            co_return;
        }
        // A stop or newer start may have come during the read; the chunk is then thrown away
        // unsent.
        if (!current(self, run, cancel)) {
            co_return;
        }

        if (!chunk) {
            // The end of the audio: the encoder's last frames, then the end of the input.
            try {
                // The encoder may still hold audio too short for a full frame. It has to go out
                // before finish-task, which tells the service that the input is over.
                for (const QByteArray& buffer : encoder->finish()) {
                    auto sending = socket->sendBinary(buffer);
                    co_await sending;
                    queued();
                }
                auto finishing = socket->sendText(finishTaskFrame(taskID));
                co_await finishing;
            } catch (...) {
                report(self, run, cancel, std::current_exception());
            }
            // Only sending ends here. The other two loops go on, so results for the audio already
            // sent still arrive.
            co_return;
        }

        std::vector<QByteArray> buffers;
        try {
            buffers = encoder->encode(*chunk);
        } catch (...) {
            report(self, run, cancel, std::current_exception());
            co_return;
        }
        // One chunk can give several buffers or none. Each send can suspend, so the run is checked
        // again before each buffer.
        for (const QByteArray& buffer : buffers) {
            if (!current(self, run, cancel)) {
                co_return;
            }
            try {
                auto sending = socket->sendBinary(buffer);
                co_await sending;
            } catch (...) {
                report(self, run, cancel, std::current_exception());
                co_return;
            }
            queued();
        }
        // The chunk's own length, whether or not it made a buffer.
        sent += chunk->size() / pcmBytesPerSecond;
        // Nothing calls back once a stop or a newer start came during the sends.
        if (!current(self, run, cancel)) {
            co_return;
        }
        if (self->onBuffered) {
            // The reported time is capped at the duration, while `sent` itself is not: with a
            // duration of 60 and `sent` at 60.2, 60 is reported.
            self->onBuffered(std::min(duration, sent));
        }
    }
}

// Handles one message at a time in order of arrival. Broken JSON or a failed step ends the loop
// with a report, while well-formed messages that are not meant for this task are skipped.
QCoro::Task<void> MediaTranslationStream::receiveLoop(QPointer<MediaTranslationStream> self, QUuid run,
                                                      CancellationToken cancel,
                                                      std::shared_ptr<MediaStreamSocket> socket, QString taskID,
                                                      qint64 startMilliseconds)
{
    while (!cancel.isCancelled()) {
        QByteArray bytes;
        try {
            auto receiving = socket->receive();
            bytes = co_await receiving;
        } catch (...) {
            report(self, run, cancel, std::current_exception());
            co_return;
        }
        if (!self || self->m_run != run) {
            co_return;
        }

        QJsonParseError parsing;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &parsing);
        if (parsing.error != QJsonParseError::NoError) {
            report(self, run, cancel,
                   std::make_exception_ptr(
                       InputDecodingError(QString(), QStringLiteral("not valid JSON: ") + parsing.errorString())));
            co_return;
        }
        // Valid JSON of another shape, such as an array, is ignored, unlike text that does not
        // parse.
        if (!document.isObject()) {
            continue;
        }
        const QJsonObject message = document.object();
        const QJsonValue header = message.value(QStringLiteral("header"));
        if (!header.isObject()) {
            continue;
        }
        const QJsonValue messageTask = header.toObject().value(QStringLiteral("task_id"));
        // Only a different task id rules a message out. One without a task id, or with one that is
        // not a string, goes on to be handled.
        if (messageTask.isString() && messageTask.toString() != taskID) {
            continue;
        }
        const QString event = header.toObject().value(QStringLiteral("event")).toString();
        if (event == u"task-finished") {
            // Set before the message is passed on, so onMessage already sees completed() as true.
            // The loop keeps receiving, and the error from the service's later close is dropped by
            // report().
            self->m_completed = true;
        }
        if (event == u"ping") {
            try {
                // The next message is not taken until the pong is written. Messages arriving
                // meanwhile wait in the socket's queue.
                auto answering = socket->sendText(pongFrame());
                co_await answering;
            } catch (...) {
                report(self, run, cancel, std::current_exception());
                co_return;
            }
            continue;
        }
        if (self->onMessage) {
            // The callback may stop or destroy the stream. Nothing after it touches `self` before
            // the next receive and the check that follows.
            self->onMessage(message, taskID, startMilliseconds);
        }
    }
}

// Sleeps before its first ping, so that one goes out 20 s after the loops start. If the connection
// goes silent right after a pong, the next ping follows 20 s later and its time-out another 20 s
// after that, so it is noticed after about 40 s.
QCoro::Task<void> MediaTranslationStream::heartbeatLoop(QPointer<MediaTranslationStream> self, QUuid run,
                                                        CancellationToken cancel,
                                                        std::shared_ptr<MediaStreamSocket> socket,
                                                        std::shared_ptr<Clock> clock)
{
    while (!cancel.isCancelled()) {
        try {
            auto resting = clock->sleepFor(heartbeatInterval, cancel);
            co_await resting;
        } catch (...) {
            // A broken sleep only leads to the checks below.
        }
        // A finished task needs no more pings, so the heartbeat ends even though the run is still
        // current.
        if (!current(self, run, cancel) || self->m_completed) {
            co_return;
        }
        try {
            auto pinging = socket->ping(pongTimeout);
            co_await pinging;
        } catch (...) {
            // Under the same checks as the other loops' failures: the service closes the socket once
            // it has finished the task, and that is no failure of the session.
            report(self, run, cancel, std::make_exception_ptr(TranslationServiceError::network()));
            co_return;
        }
    }
}
