#pragma once

#include "platform/RtmClient.h"

#include <QPointer>
#include <QVariantList>

class WebRoomBridge;

// A messaging client of the room page: logins, subscriptions and logouts become commands to the
// page's client of the same id; its completions and reports come back through the bridge.
class WebRtmClient final : public RtmClient
{
    Q_OBJECT

public:
    WebRtmClient(WebRoomBridge* bridge, const QString& appId, const QString& userId);
    ~WebRtmClient() override;

    void login(const QString& token, Completion completion) override;
    void subscribe(const QString& channelName, Completion completion) override;
    void logout() override;

    // A report of the page's client ("linkState", "message").
    void handleEvent(const QString& name, const QVariantList& arguments);

private:
    void request(const QString& operation, const QVariantList& arguments, Completion completion);

    QPointer<WebRoomBridge> m_bridge;
    int m_id = 0;
};
