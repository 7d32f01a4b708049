#pragma once

#include "platform/RtcEngine.h"

#include <QPointer>
#include <QSet>
#include <QVariantList>

#include <atomic>
#include <mutex>

class WebRoomBridge;

// An engine of the room page: every call becomes a command to the page's engine of the same id, in
// the order made; the page's reports come back through the bridge as this engine's signals.
class WebRtcEngine final : public RtcEngine
{
    Q_OBJECT

public:
    // Service error codes this side answers itself.
    static constexpr int errorFailed = 1;
    static constexpr int errorInvalidArgument = 2;
    static constexpr int errorNotReady = 3;

    WebRtcEngine(WebRoomBridge* bridge, const QString& appId);
    ~WebRtcEngine() override;

    void enableAudio() override;
    void disableVideo() override;
    void setChannelProfile(int profile) override;
    void setClientRole(int role) override;
    void setAINSMode(bool enabled, int mode) override;
    void enableLocalAudio(bool enabled) override;
    int createCustomAudioTrack(int trackType, const CustomAudioTrackConfig& config) override;
    int joinChannel(const QString& token, const QString& channelName, std::int64_t uid,
                    const ChannelMediaOptions& options) override;
    int pushExternalAudioFrame(const QByteArray& data, int samplesPerChannel, int sampleRate, int channels, int trackId,
                               std::int64_t timestampMilliseconds) override;
    void muteLocalAudioStream(bool muted) override;
    void muteAllRemoteAudioStreams(bool muted) override;
    void leaveChannel() override;
    void destroyCustomAudioTrack(int trackId) override;
    void destroy() override;

    // A report of the page's engine ("joined", "error", "connectionState").
    void handleEvent(const QString& name, const QVariantList& arguments);

    // The sample rate and channel count of the custom tracks' sound, as the page plays it.
    static constexpr int trackSampleRate = 16000;
    static constexpr int trackChannels = 1;

private:
    void send(const QString& operation, const QVariantList& arguments = {});

    QPointer<WebRoomBridge> m_bridge;
    int m_id = 0;
    std::atomic<bool> m_destroyed = false;
    // The custom tracks that exist; read by pushExternalAudioFrame() on the capture thread.
    mutable std::mutex m_tracksMutex;
    QSet<int> m_tracks;
    int m_lastTrack = 0;
};
