#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>

// One engine of the real-time audio service, as the live translation room drives it: it joins one
// channel, publishes the microphone or a custom audio track fed with PCM, and reports what happens
// to it. Each room makes its own engine and ends only that one.
//
// Every call but pushExternalAudioFrame() is made on the UI thread. The signals are emitted on the
// UI thread and name the engine that reports, so that a room can tell its own engine's reports from
// those of an engine it has already ended.
class RtcEngine : public QObject
{
    Q_OBJECT

public:
    // Channel profile and client role the room uses: live broadcasting, as a broadcaster.
    static constexpr int channelProfileLiveBroadcasting = 1;
    static constexpr int clientRoleBroadcaster = 1;
    // A custom audio track that is mixed with the engine's other audio.
    static constexpr int customAudioTrackMixable = 0;
    // The connection states the room reacts to (the service's other states are passed on as they come).
    static constexpr int connectionStateDisconnected = 1;
    static constexpr int connectionStateConnecting = 2;
    static constexpr int connectionStateReconnecting = 4;
    static constexpr int connectionStateFailed = 5;

    struct ChannelMediaOptions
    {
        int clientRoleType = clientRoleBroadcaster;
        bool publishCameraTrack = false;
        bool autoSubscribeVideo = false;
        bool autoSubscribeAudio = false;
        bool publishMicrophoneTrack = false;
        bool publishCustomAudioTrack = false;
        // Meaningful only while publishCustomAudioTrack is set.
        int publishCustomAudioTrackId = -1;

        friend bool operator==(const ChannelMediaOptions&, const ChannelMediaOptions&) = default;
    };

    struct CustomAudioTrackConfig
    {
        // Whether the pushed sound is also played on this machine.
        bool enableLocalPlayback = false;

        friend bool operator==(const CustomAudioTrackConfig&, const CustomAudioTrackConfig&) = default;
    };

    using QObject::QObject;
    ~RtcEngine() override;

    virtual void enableAudio() = 0;
    virtual void disableVideo() = 0;
    virtual void setChannelProfile(int profile) = 0;
    virtual void setClientRole(int role) = 0;
    // The service's AI noise suppression; `mode` 1 suppresses strongly, 0 normally.
    virtual void setAINSMode(bool enabled, int mode) = 0;
    // Whether the engine records the microphone at all.
    virtual void enableLocalAudio(bool enabled) = 0;
    // A track the room pushes PCM into; its id, negative when it could not be made.
    virtual int createCustomAudioTrack(int trackType, const CustomAudioTrackConfig& config) = 0;
    // Starts joining; 0 when the attempt began (joinedChannel() confirms it later), else an error code.
    // The tokens are credentials: an implementation hands them to the service and never logs them.
    virtual int joinChannel(const QString& token, const QString& channelName, std::int64_t uid,
                            const ChannelMediaOptions& options) = 0;
    // One frame of interleaved signed 16-bit PCM into a custom track. Called on the capture thread,
    // one call at a time, never on the UI thread; it must not block. 0 when taken.
    virtual int pushExternalAudioFrame(const QByteArray& data, int samplesPerChannel, int sampleRate, int channels,
                                       int trackId, std::int64_t timestampMilliseconds) = 0;
    virtual void muteLocalAudioStream(bool muted) = 0;
    virtual void muteAllRemoteAudioStreams(bool muted) = 0;
    virtual void leaveChannel() = 0;
    virtual void destroyCustomAudioTrack(int trackId) = 0;
    // Ends the engine: it leaves whatever it joined, releases the service's resources and reports
    // nothing more. Later calls do nothing.
    virtual void destroy() = 0;

signals:
    void joinedChannel(RtcEngine* engine, const QString& channelName, std::int64_t uid);
    void errorOccurred(RtcEngine* engine, int code);
    void connectionStateChanged(RtcEngine* engine, int state, int reason);
};
