#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "core/TranslationMode.h"
#include "platform/RoomBackend.h"
#include "service/ServiceContext.h"
#include "translation/MacTranslationAPI.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class InputAuthentication;
class SystemAudioCapture;

// The transport of one live translation session: obtains a room token from the service, joins the
// real-time audio channel with the microphone (or, for application audio, with a custom track fed
// from a SystemAudioCapture), logs the messaging client in and subscribes to the same channel, asks
// the service to start the translation task, and hands every result message of the channel to its
// owner. It ends the session itself shortly before the service's grant runs out and reports
// transport failures through onFailure.
//
// Lives on the UI thread. Every start takes a fresh generation; each suspended step of a start and
// every late completion checks it and is dropped once stop or a newer start replaced it. The room
// owns the engine and messaging client it made, and stop ends exactly those.
class LiveTranslationRoom : public QObject
{
    Q_OBJECT

public:
    using CaptureFactory = std::function<std::unique_ptr<SystemAudioCapture>()>;

    struct Dependencies
    {
        std::shared_ptr<RoomBackend> backend;
        // One capture for each application-audio session.
        CaptureFactory makeCapture;
        // The service, its shared session and the clock every wait of the room runs on.
        ServiceContext service;
        std::shared_ptr<InputAuthentication> authentication;
        // The real-time project used when the token reply names none (32 lower-case hex digits).
        QString defaultAppId;
    };

    // Polls for the join, the login and the subscription: this often, and failing after this many.
    static constexpr std::chrono::milliseconds confirmationPoll{100};
    static constexpr int confirmationPolls = 200;
    // The grant assumed when the service names none, and how long before its end the room ends.
    static constexpr std::int64_t defaultGrantSeconds = 3600;
    static constexpr std::int64_t endMarginSeconds = 60;
    // Grants shorter than this end after shortGrantSeconds instead.
    static constexpr std::int64_t shortGrantLimitSeconds = 91;
    static constexpr std::int64_t shortGrantSeconds = 30;
    // One frame pushed into the custom track: 20 ms of 16 kHz mono signed 16-bit PCM.
    static constexpr int frameSamples = 320;
    static constexpr int frameBytes = frameSamples * 2;
    static constexpr int frameSampleRate = 16000;

    explicit LiveTranslationRoom(Dependencies dependencies, QObject* parent = nullptr);
    ~LiveTranslationRoom() override;

    // Each result message of the channel; called on the UI thread.
    std::function<void(const QJsonObject& message)> onMessage;
    // Failures after which the session cannot go on; called on the UI thread.
    std::function<void(std::exception_ptr error)> onFailure;

    // Starts a session and returns once the service's task runs. Fails with the first error met:
    // the capture's, the requests' (MacTranslationAPI) or the messaging client's own, otherwise
    // TranslationServiceError::network(); with CancellationError when stop or a newer start took
    // over or `cancel` fired. It undoes nothing: the owner calls stop after a failed start.
    QCoro::Task<void> start(QUuid userID, TranslationMode mode, QString sourceLanguage, QString targetLanguage,
                            double speechSpeed, bool speaks, bool strongNoiseReduction, CancellationToken cancel = {});

    // Ends the session and returns the room to its idle state (the callbacks stay). Never fails; a
    // second stop finds nothing to end.
    QCoro::Task<void> stop();

    // The state of the current session, for the owner and tests.
    const QString& channel() const { return m_channel; }
    bool joined() const { return m_joined; }
    bool loggedIn() const { return m_loggedIn; }
    bool subscribed() const { return m_subscribed; }
    int track() const { return m_track; }
    const QUuid& generation() const { return m_generation; }

    // The "translation/start" body of a session on `channel`.
    struct StartOptions
    {
        TranslationMode mode = TranslationMode::microphone;
        QString sourceLanguage;
        QString targetLanguage;
        double speechSpeed = 1.0;
        bool speaks = false;
    };
    QJsonObject startBody(const QString& channel, const StartOptions& options) const;

    // How long after a start a session granted `grantSeconds` ends by itself.
    static Clock::Duration endDelay(std::int64_t grantSeconds);

private:
    struct RoomToken;
    struct FrameFeeder;

    void attachEngine(RtcEngine* engine);
    void attachClient(RtmClient* client);
    void reportTransportFailure();
    void engineJoined(RtcEngine* engine, const QString& channelName);
    void engineFailed(RtcEngine* engine);
    void linkStateChanged(RtmClient* client, int state);
    void messageReceived(RtmClient* client, const QString& channelName, const std::optional<QString>& text);

    // Throws CancellationError when the room is gone, the generation moved on or `cancel` fired, and
    // the latest transport failure when there is one.
    static void check(const QPointer<LiveTranslationRoom>& self, const QUuid& generation,
                      const CancellationToken& cancel);
    // Polls `confirmed` until it holds; TranslationServiceError::network() after the last poll.
    static QCoro::Task<void> waitUntil(QPointer<LiveTranslationRoom> self, QUuid generation, CancellationToken cancel,
                                       std::shared_ptr<Clock> clock, std::function<bool()> confirmed);
    static QCoro::Task<void> runEndTimer(QPointer<LiveTranslationRoom> self, QUuid generation,
                                         std::shared_ptr<Clock> clock, CancellationToken token,
                                         std::int64_t grantSeconds);
    static RoomToken readToken(const QJsonObject& reply, const QString& defaultAppId);

    Dependencies m_dependencies;
    std::shared_ptr<RtcEngine> m_engine;
    std::shared_ptr<RtmClient> m_rtm;
    std::shared_ptr<SystemAudioCapture> m_capture;
    std::optional<MacTranslationAPI> m_api;
    QString m_channel;
    QUuid m_generation = QUuid::createUuid();
    bool m_joined = false;
    bool m_loggedIn = false;
    bool m_subscribed = false;
    std::exception_ptr m_failure;
    int m_track = -1;
    std::optional<CancellationSource> m_renewal;
    // Where the capture's frames go; detached before the engine is ended.
    std::shared_ptr<FrameFeeder> m_feeder;
};
