#include "platform/linux/webroom/WebRtcEngine.h"

#include "platform/linux/webroom/WebRoomBridge.h"

#include <QLoggingCategory>

#include <limits>

Q_DECLARE_LOGGING_CATEGORY(lcWebRoom)

namespace {

const QString engineTarget = QStringLiteral("engine");

QVariantMap optionsMap(const RtcEngine::ChannelMediaOptions& options)
{
    return {
        {QStringLiteral("clientRoleType"), options.clientRoleType},
        {QStringLiteral("publishCameraTrack"), options.publishCameraTrack},
        {QStringLiteral("autoSubscribeVideo"), options.autoSubscribeVideo},
        {QStringLiteral("autoSubscribeAudio"), options.autoSubscribeAudio},
        {QStringLiteral("publishMicrophoneTrack"), options.publishMicrophoneTrack},
        {QStringLiteral("publishCustomAudioTrack"), options.publishCustomAudioTrack},
        {QStringLiteral("publishCustomAudioTrackId"), options.publishCustomAudioTrackId},
    };
}

} // namespace

WebRtcEngine::WebRtcEngine(WebRoomBridge* bridge, const QString& appId) : m_bridge(bridge)
{
    m_id = bridge->addEngine(this);
    send(QStringLiteral("create"), {appId});
}

WebRtcEngine::~WebRtcEngine()
{
    destroy();
}

void WebRtcEngine::send(const QString& operation, const QVariantList& arguments)
{
    if (m_destroyed || !m_bridge) {
        return;
    }
    m_bridge->send(engineTarget, m_id, operation, arguments);
}

void WebRtcEngine::enableAudio()
{
    send(QStringLiteral("enableAudio"));
}

void WebRtcEngine::disableVideo()
{
    send(QStringLiteral("disableVideo"));
}

void WebRtcEngine::setChannelProfile(int profile)
{
    send(QStringLiteral("setChannelProfile"), {profile});
}

void WebRtcEngine::setClientRole(int role)
{
    send(QStringLiteral("setClientRole"), {role});
}

void WebRtcEngine::setAINSMode(bool enabled, int mode)
{
    send(QStringLiteral("setAINSMode"), {enabled, mode});
}

void WebRtcEngine::enableLocalAudio(bool enabled)
{
    send(QStringLiteral("enableLocalAudio"), {enabled});
}

int WebRtcEngine::createCustomAudioTrack(int trackType, const CustomAudioTrackConfig& config)
{
    if (m_destroyed || !m_bridge) {
        return -errorNotReady;
    }
    // The page makes the track asynchronously; its id is ours to give, so that the caller has it now.
    int id = 0;
    {
        const std::lock_guard lock(m_tracksMutex);
        id = ++m_lastTrack;
        m_tracks.insert(id);
    }
    send(QStringLiteral("createCustomAudioTrack"),
         {id, trackType, QVariantMap{{QStringLiteral("enableLocalPlayback"), config.enableLocalPlayback}}});
    return id;
}

int WebRtcEngine::joinChannel(const QString& token, const QString& channelName, std::int64_t uid,
                              const ChannelMediaOptions& options)
{
    if (m_destroyed || !m_bridge || m_bridge->isLost()) {
        return -errorNotReady;
    }
    // The service's user ids are unsigned 32-bit numbers; 0 lets it choose one.
    if (channelName.isEmpty() || uid < 0 || uid > std::numeric_limits<std::uint32_t>::max()) {
        return -errorInvalidArgument;
    }
    if (options.publishCustomAudioTrack) {
        const std::lock_guard lock(m_tracksMutex);
        if (!m_tracks.contains(options.publishCustomAudioTrackId)) {
            return -errorInvalidArgument;
        }
    }
    // The token travels as an argument of the call, never in an address or a log.
    send(QStringLiteral("joinChannel"), {token, channelName, static_cast<double>(uid), optionsMap(options)});
    return 0;
}

int WebRtcEngine::pushExternalAudioFrame(const QByteArray& data, int samplesPerChannel, int sampleRate, int channels,
                                         int trackId, std::int64_t timestampMilliseconds)
{
    Q_UNUSED(timestampMilliseconds)
    if (m_destroyed) {
        return -errorNotReady;
    }
    // The page's tracks play 16 kHz mono; the frame must hold what it says it holds.
    if (sampleRate != trackSampleRate || channels != trackChannels || samplesPerChannel <= 0 ||
        data.size() != qsizetype(samplesPerChannel) * channels * 2) {
        return -errorInvalidArgument;
    }
    {
        const std::lock_guard lock(m_tracksMutex);
        if (!m_tracks.contains(trackId)) {
            return -errorInvalidArgument;
        }
    }
    // The web channel speaks text; the frame crosses it as base64 from the UI thread, where the bridge
    // lives. A frame posted to an engine deleted before it runs is dropped with the engine.
    const QString pcm = QString::fromLatin1(data.toBase64());
    QMetaObject::invokeMethod(
        this,
        [this, trackId, pcm] {
            if (!m_destroyed && m_bridge) {
                m_bridge->sendFrame(m_id, trackId, pcm);
            }
        },
        Qt::QueuedConnection);
    return 0;
}

void WebRtcEngine::muteLocalAudioStream(bool muted)
{
    send(QStringLiteral("muteLocalAudioStream"), {muted});
}

void WebRtcEngine::muteAllRemoteAudioStreams(bool muted)
{
    send(QStringLiteral("muteAllRemoteAudioStreams"), {muted});
}

void WebRtcEngine::leaveChannel()
{
    send(QStringLiteral("leaveChannel"));
}

void WebRtcEngine::destroyCustomAudioTrack(int trackId)
{
    {
        const std::lock_guard lock(m_tracksMutex);
        if (!m_tracks.remove(trackId)) {
            return;
        }
    }
    send(QStringLiteral("destroyCustomAudioTrack"), {trackId});
}

void WebRtcEngine::destroy()
{
    if (m_destroyed) {
        return;
    }
    send(QStringLiteral("destroy"));
    m_destroyed = true;
    {
        const std::lock_guard lock(m_tracksMutex);
        m_tracks.clear();
    }
    if (m_bridge) {
        m_bridge->removeEngine(m_id);
    }
}

void WebRtcEngine::handleEvent(const QString& name, const QVariantList& arguments)
{
    if (m_destroyed) {
        return;
    }
    if (name == u"joined" && arguments.size() >= 2) {
        emit joinedChannel(this, arguments.at(0).toString(), arguments.at(1).toLongLong());
    } else if (name == u"error" && !arguments.isEmpty()) {
        emit errorOccurred(this, arguments.at(0).toInt());
    } else if (name == u"connectionState" && arguments.size() >= 2) {
        emit connectionStateChanged(this, arguments.at(0).toInt(), arguments.at(1).toInt());
    } else {
        qCWarning(lcWebRoom) << "the room page reported an unknown engine event" << name;
    }
}
