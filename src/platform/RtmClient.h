#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The messaging client of the real-time service, as the live translation room uses it: it logs in,
// subscribes to the room's channel and hands on the messages published there. Each room makes its
// own client.
//
// Calls are made on the UI thread; completions run and signals are emitted on the UI thread, and the
// signals name the client that reports.
class RtmClient : public QObject
{
    Q_OBJECT

public:
    // The link states after which the session cannot go on.
    static constexpr int linkStateSuspended = 4;
    static constexpr int linkStateFailed = 5;

    // What the service answered to a refused login or subscription.
    struct ErrorInfo
    {
        int code = 0;
        QString reason;
    };
    // Runs once; no error information means the request succeeded.
    using Completion = std::function<void(const std::optional<ErrorInfo>& error)>;

    using QObject::QObject;
    ~RtmClient() override;

    // The token is a credential: an implementation hands it to the service and never logs it.
    virtual void login(const QString& token, Completion completion) = 0;
    virtual void subscribe(const QString& channelName, Completion completion) = 0;
    virtual void logout() = 0;

signals:
    // The link's current state changed.
    void linkStateChanged(RtmClient* client, int currentState);
    // A message published on a channel; `text` is its payload when the payload is text, none when
    // it is binary.
    void messageReceived(RtmClient* client, const QString& channelName, const std::optional<QString>& text);
};
