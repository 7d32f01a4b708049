#include "support/ScriptedRoomBackend.h"

#include <QMetaObject>

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

ScriptedRtcEngine::ScriptedRtcEngine(ScriptedRoomBackend& backend, QString appIdentifier)
    : appId(std::move(appIdentifier)), m_backend(backend)
{
}

void ScriptedRtcEngine::setChannelProfile(int profile)
{
    calls.append(QStringLiteral("setChannelProfile %1").arg(profile));
}

void ScriptedRtcEngine::setClientRole(int role)
{
    calls.append(QStringLiteral("setClientRole %1").arg(role));
}

void ScriptedRtcEngine::setAINSMode(bool enabled, int mode)
{
    calls.append(QStringLiteral("setAINSMode %1 %2").arg(flag(enabled)).arg(mode));
}

void ScriptedRtcEngine::enableLocalAudio(bool enabled)
{
    calls.append(QStringLiteral("enableLocalAudio %1").arg(flag(enabled)));
}

int ScriptedRtcEngine::createCustomAudioTrack(int trackType, const CustomAudioTrackConfig& config)
{
    calls.append(QStringLiteral("createCustomAudioTrack %1").arg(trackType));
    trackConfig = config;
    return m_backend.script.customTrackId;
}

int ScriptedRtcEngine::joinChannel(const QString& token, const QString& channelName, std::int64_t uid,
                                   const ChannelMediaOptions& options)
{
    calls.append(QStringLiteral("joinChannel %1 %2").arg(channelName).arg(uid));
    joined = Join{token, channelName, uid, options};
    const int result = m_backend.script.joinResult;
    if (result == 0 && m_backend.script.confirmsJoin) {
        QMetaObject::invokeMethod(
            this, [this, channelName, uid] { fireJoined(channelName, uid); }, Qt::QueuedConnection);
    }
    return result;
}

int ScriptedRtcEngine::pushExternalAudioFrame(const QByteArray& data, int samplesPerChannel, int sampleRate,
                                              int channels, int trackId, std::int64_t timestampMilliseconds)
{
    std::lock_guard lock(m_mutex);
    m_frames.append(Frame{data, samplesPerChannel, sampleRate, channels, trackId, timestampMilliseconds});
    return 0;
}

void ScriptedRtcEngine::muteLocalAudioStream(bool muted)
{
    calls.append(QStringLiteral("muteLocalAudioStream %1").arg(flag(muted)));
}

void ScriptedRtcEngine::muteAllRemoteAudioStreams(bool muted)
{
    calls.append(QStringLiteral("muteAllRemoteAudioStreams %1").arg(flag(muted)));
}

void ScriptedRtcEngine::destroyCustomAudioTrack(int trackId)
{
    calls.append(QStringLiteral("destroyCustomAudioTrack %1").arg(trackId));
}

void ScriptedRtcEngine::destroy()
{
    calls.append(QStringLiteral("destroy"));
    destroyed = true;
}

QList<ScriptedRtcEngine::Frame> ScriptedRtcEngine::frames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

QStringList ScriptedRtcEngine::callsNamed(const QString& name) const
{
    QStringList found;
    for (const QString& call : calls) {
        if (call == name || call.startsWith(name + u' ')) {
            found.append(call);
        }
    }
    return found;
}

ScriptedRtmClient::ScriptedRtmClient(ScriptedRoomBackend& backend, QString appIdentifier, QString user)
    : appId(std::move(appIdentifier)), userId(std::move(user)), m_backend(backend)
{
}

void ScriptedRtmClient::answer(Completion completion, bool answers, bool succeeds)
{
    if (!answers) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [completion = std::move(completion), succeeds] {
            completion(succeeds ? std::nullopt
                                : std::optional<ErrorInfo>(ErrorInfo{-1, QStringLiteral("refused by the script")}));
        },
        Qt::QueuedConnection);
}

void ScriptedRtmClient::login(const QString& token, Completion completion)
{
    loginToken = token;
    answer(std::move(completion), m_backend.script.answersLogin, m_backend.script.loginSucceeds);
}

void ScriptedRtmClient::subscribe(const QString& channelName, Completion completion)
{
    subscriptions.append(channelName);
    answer(std::move(completion), m_backend.script.answersSubscribe, m_backend.script.subscribeSucceeds);
}

void ScriptedRtmClient::logout()
{
    loggedOut = true;
}

QCoro::Task<void> ScriptedRoomBackend::prepare()
{
    ++prepares;
    if (readiness) {
        auto readying = readiness();
        co_await std::move(readying);
    }
}

std::shared_ptr<RtcEngine> ScriptedRoomBackend::createEngine(const QString& appId)
{
    auto engine = std::make_shared<ScriptedRtcEngine>(*this, appId);
    engines.push_back(engine);
    return engine;
}

std::shared_ptr<RtmClient> ScriptedRoomBackend::createRtmClient(const QString& appId, const QString& userId)
{
    if (script.clientCreationError) {
        std::rethrow_exception(script.clientCreationError);
    }
    auto client = std::make_shared<ScriptedRtmClient>(*this, appId, userId);
    clients.push_back(client);
    return client;
}
