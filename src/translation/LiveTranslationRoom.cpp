#include "translation/LiveTranslationRoom.h"

#include "core/CancellationError.h"
#include "core/InputDecoder.h"
#include "core/PollUntil.h"
#include "core/TranslationServiceError.h"
#include "core/TranslationTexts.h"
#include "translation/SystemAudioCapture.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <limits>
#include <mutex>

Q_LOGGING_CATEGORY(lcRoom, "app.quibrel.translation.room")

namespace {

using namespace std::chrono_literals;

const QString tokenPath = QStringLiteral("token/agora");
const QString startPath = QStringLiteral("translation/start");
const QString stopPath = QStringLiteral("translation/stop");

// The longest grant the end timer takes as it is: a clock duration holds about 292 years, and a
// service that grants more than a century has granted the whole session.
constexpr std::int64_t longestGrantSeconds = std::int64_t{100} * 365 * 24 * 3600;

std::exception_ptr networkFailure()
{
    return std::make_exception_ptr(TranslationServiceError::network());
}

TranslationServiceError captureStopped()
{
    return TranslationServiceError(TranslationTexts::localized(QT_TRANSLATE_NOOP(
                                       "Translation", "System audio capture stopped. Start again to continue.")),
                                   TranslationServiceError::TelemetryKind::recoverable_runtime);
}

TranslationServiceError sessionEnded()
{
    return TranslationServiceError(TranslationTexts::localized(QT_TRANSLATE_NOOP(
                                       "Translation", "This session has ended. Start a new session to continue.")),
                                   TranslationServiceError::TelemetryKind::business);
}

// A JSON number that is a whole number a 64-bit integer holds; none for anything else (a fraction,
// a string of digits, null).
std::optional<std::int64_t> jsonInteger(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    // toInteger gives its default for anything that is no such whole number: two defaults tell it.
    const qint64 first = value.toInteger(0);
    const qint64 second = value.toInteger(1);
    if (first != second) {
        return std::nullopt;
    }
    return first;
}

QString modeName(TranslationMode mode)
{
    switch (mode) {
    case TranslationMode::systemAudio:
        return QStringLiteral("device_audio_asr");
    case TranslationMode::conversation:
        return QStringLiteral("conversation_asr");
    case TranslationMode::microphone:
    case TranslationMode::media:
        break;
    }
    return QStringLiteral("asr");
}

std::int64_t milliseconds(Clock::Duration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

} // namespace

// The values of a room token reply the room uses.
struct LiveTranslationRoom::RoomToken
{
    QString rtcToken;
    QString rtmToken;
    QString channel;
    std::int64_t uid = 0;
    QString appId;
    QString rtmUserId;
};

// Cuts the capture's PCM into 20 ms frames and pushes them into the custom track. feed() runs on the
// capture thread, one call at a time, and alone touches the pending bytes and the sample count; the
// engine is reached under the lock, which the room takes to detach it before it ends the engine, so
// no frame reaches an engine that has been ended.
struct LiveTranslationRoom::FrameFeeder
{
    FrameFeeder(RtcEngine* target, int trackId, std::int64_t startMilliseconds)
        : engine(target), track(trackId), start(startMilliseconds)
    {
    }

    void feed(const QByteArray& pcm)
    {
        std::lock_guard lock(mutex);
        if (!engine) {
            return;
        }
        pending.append(pcm);
        qsizetype offset = 0;
        while (pending.size() - offset >= frameBytes) {
            // The time of a frame comes from the samples sent before it, never from a clock, so frames
            // follow each other exactly 20 ms apart.
            const std::int64_t timestamp = start + samples * 1000 / frameSampleRate;
            engine->pushExternalAudioFrame(pending.mid(offset, frameBytes), frameSamples, frameSampleRate, 1, track,
                                           timestamp);
            samples += frameSamples;
            offset += frameBytes;
        }
        pending.remove(0, offset);
    }

    void detach()
    {
        std::lock_guard lock(mutex);
        engine = nullptr;
    }

    std::mutex mutex;
    RtcEngine* engine;
    const int track;
    const std::int64_t start;
    QByteArray pending;
    std::int64_t samples = 0;
};

LiveTranslationRoom::LiveTranslationRoom(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_dependencies(std::move(dependencies))
{
}

LiveTranslationRoom::~LiveTranslationRoom()
{
    // A room that goes away without a stop still ends what it made; only stop can tell the service.
    m_generation = QUuid::createUuid();
    if (m_renewal) {
        m_renewal->cancel();
    }
    if (m_feeder) {
        m_feeder->detach();
    }
    if (m_engine) {
        m_engine->disconnect(this);
        m_engine->destroy();
    }
    if (m_rtm) {
        m_rtm->disconnect(this);
        m_rtm->logout();
    }
}

QJsonObject LiveTranslationRoom::startBody(const QString& channel, const StartOptions& options) const
{
    const bool applicationAudio = options.mode == TranslationMode::systemAudio;
    const WrenikClientContext& client = m_dependencies.service.client;
    return QJsonObject{
        {QStringLiteral("channel_id"), channel},
        {QStringLiteral("source_lang"), options.sourceLanguage},
        {QStringLiteral("target_lang"), options.targetLanguage},
        {QStringLiteral("use_vad"), false},
        // Application audio is heard from the other program; a spoken translation would talk over it.
        {QStringLiteral("enable_tts"), options.speaks && !applicationAudio},
        {QStringLiteral("tts_speed"), options.speechSpeed},
        {QStringLiteral("is_conversation_mode"), options.mode == TranslationMode::conversation},
        {QStringLiteral("mode"), modeName(options.mode)},
        {QStringLiteral("app_version"), client.version.value_or(QStringLiteral("0.0"))},
        // The service reads the platform from this text: the desktop client keeps the name it has
        // everywhere (as X-Client-Platform does).
        {QStringLiteral("ios_version"), QStringLiteral("macOS ") + client.osVersion},
    };
}

Clock::Duration LiveTranslationRoom::endDelay(std::int64_t grantSeconds)
{
    const std::int64_t grant = std::clamp(grantSeconds, endMarginSeconds, longestGrantSeconds);
    const std::int64_t seconds = grant >= shortGrantLimitSeconds ? grant - endMarginSeconds : shortGrantSeconds;
    return std::chrono::seconds(seconds);
}

LiveTranslationRoom::RoomToken LiveTranslationRoom::readToken(const QJsonObject& reply, const QString& defaultAppId)
{
    const QJsonValue rtcToken = reply.value(u"rtc_token");
    const QJsonValue rtmToken = reply.value(u"rtm_token");
    const QJsonValue channel = reply.value(u"channel_name");
    const std::optional<std::int64_t> uid = jsonInteger(reply.value(u"uid"));
    // A channel takes no negative user id: such a reply is as unusable as one without it.
    if (!rtcToken.isString() || !rtmToken.isString() || !channel.isString() || !uid || *uid < 0) {
        qCWarning(lcRoom) << "the room token reply lacks a usable token, channel or uid";
        throw TranslationServiceError::network();
    }
    const QJsonValue appId = reply.value(u"app_id");
    const QJsonValue rtmUserId = reply.value(u"rtm_uid");
    return RoomToken{
        .rtcToken = rtcToken.toString(),
        .rtmToken = rtmToken.toString(),
        .channel = channel.toString(),
        .uid = *uid,
        .appId = appId.isString() ? appId.toString() : defaultAppId,
        .rtmUserId = rtmUserId.isString() ? rtmUserId.toString() : QString::number(*uid),
    };
}

void LiveTranslationRoom::check(const QPointer<LiveTranslationRoom>& self, const QUuid& generation,
                                const CancellationToken& cancel)
{
    if (!self || self->m_generation != generation || cancel.isCancelled()) {
        throw CancellationError();
    }
    if (self->m_failure) {
        std::rethrow_exception(self->m_failure);
    }
}

QCoro::Task<void> LiveTranslationRoom::waitUntil(QPointer<LiveTranslationRoom> self, QUuid generation,
                                                 CancellationToken cancel, std::shared_ptr<Clock> clock,
                                                 std::function<bool()> confirmed)
{
    // Tested before the first sleep and after each of the first 199; the 200th sleep ends the wait.
    const std::function<bool()> confirmedNow = [&] {
        check(self, generation, cancel);
        return confirmed();
    };
    QCoro::Task<bool> polling =
        pollUntil(clock, confirmationPoll, confirmationPoll * confirmationPolls, confirmedNow, cancel);
    if (!co_await polling) {
        check(self, generation, cancel);
        throw TranslationServiceError::network();
    }
}

QCoro::Task<void> LiveTranslationRoom::start(QUuid userID, TranslationMode mode, QString sourceLanguage,
                                             QString targetLanguage, double speechSpeed, bool speaks,
                                             bool strongNoiseReduction, CancellationToken cancel)
{
    const QPointer<LiveTranslationRoom> self(this);
    const QUuid generation = QUuid::createUuid();
    m_generation = generation;
    const std::shared_ptr<Clock> clock = m_dependencies.service.clock;
    const std::shared_ptr<RoomBackend> backend = m_dependencies.backend;
    const QString defaultAppId = m_dependencies.defaultAppId;
    const MacTranslationAPI api(userID, m_dependencies.service, m_dependencies.authentication);
    m_api = api;
    const bool applicationAudio = mode == TranslationMode::systemAudio;

    // The backend readies itself (the first room of a run loads it) while the capture starts and the
    // token is asked for; it never throws, and the engine is made only once it is done.
    QCoro::Task<void> preparingBackend = backend->prepare();

    std::shared_ptr<SystemAudioCapture> capture;
    if (applicationAudio) {
        capture = std::shared_ptr<SystemAudioCapture>(m_dependencies.makeCapture());
        m_capture = capture;
        QCoro::Task<void> preparing = capture->start();
        co_await preparing;
        check(self, generation, cancel);
    }

    QCoro::Task<QJsonObject> askingToken = api.request(tokenPath);
    const QJsonObject tokenReply = co_await askingToken;
    check(self, generation, cancel);
    const RoomToken token = readToken(tokenReply, defaultAppId);
    const QString channel = token.channel;
    m_channel = channel;
    co_await preparingBackend;
    check(self, generation, cancel);

    const std::shared_ptr<RtcEngine> engine = backend->createEngine(token.appId);
    m_engine = engine;
    attachEngine(engine.get());
    engine->enableAudio();
    engine->disableVideo();
    engine->setChannelProfile(RtcEngine::channelProfileLiveBroadcasting);
    engine->setClientRole(RtcEngine::clientRoleBroadcaster);
    engine->setAINSMode(!applicationAudio, strongNoiseReduction ? 1 : 0);

    RtcEngine::ChannelMediaOptions options;
    options.clientRoleType = RtcEngine::clientRoleBroadcaster;
    options.publishCameraTrack = false;
    options.autoSubscribeVideo = false;
    // The service speaks the translation into the channel.
    options.autoSubscribeAudio = speaks && !applicationAudio;
    options.publishMicrophoneTrack = !applicationAudio;
    if (applicationAudio) {
        engine->enableLocalAudio(false);
        m_track = engine->createCustomAudioTrack(RtcEngine::customAudioTrackMixable,
                                                 RtcEngine::CustomAudioTrackConfig{.enableLocalPlayback = false});
        if (m_track < 0) {
            qCWarning(lcRoom) << "the custom audio track could not be made:" << m_track;
            throw TranslationServiceError::network();
        }
        options.publishCustomAudioTrack = true;
        options.publishCustomAudioTrackId = m_track;
    }
    const int track = m_track;

    if (const int result = engine->joinChannel(token.rtcToken, channel, token.uid, options); result != 0) {
        qCWarning(lcRoom) << "joining the channel was refused:" << result;
        throw TranslationServiceError::network();
    }

    const std::shared_ptr<RtmClient> client = backend->createRtmClient(token.appId, token.rtmUserId);
    m_rtm = client;
    attachClient(client.get());
    client->login(token.rtmToken, [self, generation](const std::optional<RtmClient::ErrorInfo>& error) {
        if (!self || self->m_generation != generation) {
            return;
        }
        if (error) {
            qCWarning(lcRoom) << "the messaging login was refused:" << error->code;
            self->m_failure = networkFailure();
        } else {
            self->m_loggedIn = true;
        }
    });

    check(self, generation, cancel);
    const std::function<bool()> joinedAndLoggedIn = [self] { return self->m_joined && self->m_loggedIn; };
    QCoro::Task<void> joining = waitUntil(self, generation, cancel, clock, joinedAndLoggedIn);
    co_await joining;

    client->subscribe(channel, [self, generation](const std::optional<RtmClient::ErrorInfo>& error) {
        if (!self || self->m_generation != generation) {
            return;
        }
        if (error) {
            qCWarning(lcRoom) << "the channel subscription was refused:" << error->code;
            self->m_failure = networkFailure();
        } else {
            self->m_subscribed = true;
        }
    });

    check(self, generation, cancel);
    const std::function<bool()> subscribed = [self] { return self->m_subscribed; };
    QCoro::Task<void> subscribing = waitUntil(self, generation, cancel, clock, subscribed);
    co_await subscribing;

    const StartOptions startOptions{mode, sourceLanguage, targetLanguage, speechSpeed, speaks};
    QCoro::Task<QJsonObject> startingTask = api.request(startPath, startBody(channel, startOptions));
    const QJsonObject started = co_await startingTask;
    if (!self || self->m_generation != generation || cancel.isCancelled()) {
        // The service may be running a task nobody listens to any more.
        QCoro::Task<QByteArray> stopping = api.send(stopPath, QJsonObject{{QStringLiteral("channel_id"), channel}});
        try {
            co_await stopping;
        } catch (...) {
        }
        throw CancellationError();
    }

    if (capture) {
        const auto feeder = std::make_shared<FrameFeeder>(engine.get(), track, milliseconds(clock->uptime()));
        m_feeder = feeder;
        capture->onPCM = [feeder](const QByteArray& pcm) { feeder->feed(pcm); };
        capture->onFailure = [self, generation](std::exception_ptr) {
            // The capture's own error says nothing the user can act on beyond starting again.
            QCoreApplication* const application = QCoreApplication::instance();
            if (!application) {
                return;
            }
            QMetaObject::invokeMethod(
                application,
                [self, generation] {
                    if (self && self->m_generation == generation && self->onFailure) {
                        self->onFailure(std::make_exception_ptr(captureStopped()));
                    }
                },
                Qt::QueuedConnection);
        };
        QCoro::Task<void> capturing = capture->startCapturing();
        co_await capturing;
        if (!self || self->m_generation != generation || cancel.isCancelled()) {
            QCoro::Task<void> stopping = capture->stop();
            co_await stopping;
            throw CancellationError();
        }
    }

    const std::optional<std::int64_t> granted = jsonInteger(started.value(u"expiration_in_seconds"));
    m_renewal.emplace();
    runEndTimer(self, generation, clock, m_renewal->token(), granted.value_or(defaultGrantSeconds));
}

QCoro::Task<void> LiveTranslationRoom::runEndTimer(QPointer<LiveTranslationRoom> self, QUuid generation,
                                                   std::shared_ptr<Clock> clock, CancellationToken token,
                                                   std::int64_t grantSeconds)
{
    try {
        QCoro::Task<void> sleeping = clock->sleepFor(endDelay(grantSeconds), token);
        co_await sleeping;
    } catch (const CancellationError&) {
        co_return;
    }
    if (!token.isCancelled() && self && self->m_generation == generation && self->onFailure) {
        self->onFailure(std::make_exception_ptr(sessionEnded()));
    }
}

QCoro::Task<void> LiveTranslationRoom::stop()
{
    m_generation = QUuid::createUuid();
    if (m_renewal) {
        m_renewal->cancel();
        m_renewal.reset();
    }

    // Stop ends what this room holds now and nothing else: everything is taken out of the room at
    // once, so a start that begins while this stop waits keeps its own engine and channel, and a
    // second stop finds nothing (and sends no second "translation/stop").
    const std::shared_ptr<SystemAudioCapture> capture = std::exchange(m_capture, nullptr);
    const std::shared_ptr<FrameFeeder> feeder = std::exchange(m_feeder, nullptr);
    const std::shared_ptr<RtcEngine> engine = std::exchange(m_engine, nullptr);
    const std::shared_ptr<RtmClient> client = std::exchange(m_rtm, nullptr);
    const QString channel = std::exchange(m_channel, QString());
    const int track = std::exchange(m_track, -1);
    const std::optional<MacTranslationAPI> api = m_api;
    m_joined = false;
    m_loggedIn = false;
    m_subscribed = false;
    m_failure = nullptr;
    if (engine) {
        engine->disconnect(this);
    }
    if (client) {
        client->disconnect(this);
    }

    if (capture) {
        QCoro::Task<void> stopping = capture->stop();
        co_await stopping;
        capture->onFailure = nullptr;
        capture->onPCM = nullptr;
    }

    if (engine) {
        engine->muteLocalAudioStream(true);
        engine->enableLocalAudio(false);
        engine->muteAllRemoteAudioStreams(true);
    }

    if (api && !channel.isEmpty()) {
        QCoro::Task<QByteArray> ending = api->send(stopPath, QJsonObject{{QStringLiteral("channel_id"), channel}});
        try {
            co_await ending;
        } catch (...) {
            // The service ends an abandoned task by itself; the session is over either way.
        }
    }

    if (feeder) {
        feeder->detach();
    }
    if (engine) {
        engine->leaveChannel();
        if (track >= 0) {
            engine->destroyCustomAudioTrack(track);
        }
        engine->destroy();
    }
    if (client) {
        client->logout();
    }
}

void LiveTranslationRoom::attachEngine(RtcEngine* engine)
{
    connect(engine, &RtcEngine::joinedChannel, this,
            [this](RtcEngine* sender, const QString& channelName, std::int64_t) { engineJoined(sender, channelName); });
    connect(engine, &RtcEngine::errorOccurred, this, [this](RtcEngine* sender, int code) {
        qCWarning(lcRoom) << "the engine reported error" << code;
        engineFailed(sender);
    });
    connect(engine, &RtcEngine::connectionStateChanged, this, [this](RtcEngine* sender, int state, int reason) {
        if (state == RtcEngine::connectionStateDisconnected || state == RtcEngine::connectionStateFailed) {
            qCWarning(lcRoom) << "the engine's connection ended: state" << state << "reason" << reason;
            engineFailed(sender);
        }
    });
}

void LiveTranslationRoom::attachClient(RtmClient* client)
{
    connect(client, &RtmClient::linkStateChanged, this, &LiveTranslationRoom::linkStateChanged);
    connect(client, &RtmClient::messageReceived, this, &LiveTranslationRoom::messageReceived);
}

void LiveTranslationRoom::engineJoined(RtcEngine* engine, const QString& channelName)
{
    // The uid is not compared: the channel and the engine say whose join it is.
    if (engine == m_engine.get() && channelName == m_channel) {
        m_joined = true;
    }
}

void LiveTranslationRoom::engineFailed(RtcEngine* engine)
{
    if (engine == m_engine.get()) {
        reportTransportFailure();
    }
}

void LiveTranslationRoom::linkStateChanged(RtmClient* client, int state)
{
    if ((state == RtmClient::linkStateSuspended || state == RtmClient::linkStateFailed) && client == m_rtm.get()) {
        qCWarning(lcRoom) << "the messaging link failed: state" << state;
        reportTransportFailure();
    }
}

void LiveTranslationRoom::reportTransportFailure()
{
    m_failure = networkFailure();
    if (onFailure) {
        onFailure(m_failure);
    }
}

void LiveTranslationRoom::messageReceived(RtmClient* client, const QString& channelName,
                                          const std::optional<QString>& text)
{
    // The channel is the room's own and only the service publishes results on it; a message from
    // elsewhere or one that is no JSON object is no result.
    if (!text || client != m_rtm.get() || channelName != m_channel) {
        return;
    }
    QJsonValue message;
    try {
        message = InputDecoder::parse(text->toUtf8());
    } catch (const std::exception&) {
        return;
    }
    if (message.isObject() && onMessage) {
        onMessage(message.toObject());
    }
}
