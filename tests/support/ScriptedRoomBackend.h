#pragma once

#include "platform/RoomBackend.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ScriptedRoomBackend;

// An engine of the scripted backend: it records every call (as "name arguments" lines) and every
// frame pushed into it, answers as the backend's script says, and lets a test fire its reports.
class ScriptedRtcEngine final : public RtcEngine
{
    Q_OBJECT

public:
    struct Frame
    {
        QByteArray data;
        int samplesPerChannel = 0;
        int sampleRate = 0;
        int channels = 0;
        int trackId = 0;
        std::int64_t timestamp = 0;
    };

    struct Join
    {
        QString token;
        QString channelName;
        std::int64_t uid = 0;
        ChannelMediaOptions options;
    };

    ScriptedRtcEngine(ScriptedRoomBackend& backend, QString appId);

    void enableAudio() override { calls.append(QStringLiteral("enableAudio")); }
    void disableVideo() override { calls.append(QStringLiteral("disableVideo")); }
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
    void leaveChannel() override { calls.append(QStringLiteral("leaveChannel")); }
    void destroyCustomAudioTrack(int trackId) override;
    void destroy() override;

    // What the engine reports, as the service would (on the calling thread, the UI thread).
    void fireJoined(const QString& channelName, std::int64_t uid = 0) { emit joinedChannel(this, channelName, uid); }
    void fireError(int code) { emit errorOccurred(this, code); }
    void fireConnectionState(int state, int reason = 0) { emit connectionStateChanged(this, state, reason); }

    // Frames pushed so far (from any thread).
    QList<Frame> frames() const;
    // The recorded calls whose name is `name`.
    QStringList callsNamed(const QString& name) const;

    const QString appId;
    QStringList calls;
    std::optional<Join> joined;
    CustomAudioTrackConfig trackConfig;
    bool destroyed = false;

private:
    ScriptedRoomBackend& m_backend;
    mutable std::mutex m_mutex;
    QList<Frame> m_frames;
};

// A messaging client of the scripted backend: it records its calls, answers logins and
// subscriptions as the script says (after the current event, as the service would), and lets a test
// fire its reports.
class ScriptedRtmClient final : public RtmClient
{
    Q_OBJECT

public:
    ScriptedRtmClient(ScriptedRoomBackend& backend, QString appId, QString userId);

    void login(const QString& token, Completion completion) override;
    void subscribe(const QString& channelName, Completion completion) override;
    void logout() override;

    void fireLinkState(int state) { emit linkStateChanged(this, state); }
    void fireMessage(const QString& channelName, const std::optional<QString>& text)
    {
        emit messageReceived(this, channelName, text);
    }

    const QString appId;
    const QString userId;
    QString loginToken;
    QStringList subscriptions;
    bool loggedOut = false;

private:
    void answer(Completion completion, bool answers, bool succeeds);

    ScriptedRoomBackend& m_backend;
};

// The real-time service as a test scripts it. Every engine and client it made stays listed (and
// alive) for the test to look at.
class ScriptedRoomBackend final : public RoomBackend
{
public:
    struct Script
    {
        // The engine confirms a successful join with joinedChannel() after the current event.
        bool confirmsJoin = true;
        // What joinChannel answers.
        int joinResult = 0;
        // The id createCustomAudioTrack answers.
        int customTrackId = 7;
        // Logins and subscriptions are answered after the current event, as succeeded or refused.
        bool answersLogin = true;
        bool loginSucceeds = true;
        bool answersSubscribe = true;
        bool subscribeSucceeds = true;
        // Thrown by createRtmClient when set.
        std::exception_ptr clientCreationError;
    };

    // Counts the rooms' calls and ends when `readiness` (none: at once) does.
    QCoro::Task<void> prepare() override;
    std::shared_ptr<RtcEngine> createEngine(const QString& appId) override;
    std::shared_ptr<RtmClient> createRtmClient(const QString& appId, const QString& userId) override;

    Script script;
    int prepares = 0;
    std::function<QCoro::Task<void>()> readiness;
    std::vector<std::shared_ptr<ScriptedRtcEngine>> engines;
    std::vector<std::shared_ptr<ScriptedRtmClient>> clients;
};
