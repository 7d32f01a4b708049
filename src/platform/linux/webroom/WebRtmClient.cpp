#include "platform/linux/webroom/WebRtmClient.h"

#include "platform/linux/webroom/WebRoomBridge.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWebRoom)

namespace {

const QString clientTarget = QStringLiteral("client");

} // namespace

WebRtmClient::WebRtmClient(WebRoomBridge* bridge, const QString& appId, const QString& userId) : m_bridge(bridge)
{
    m_id = bridge->addClient(this);
    bridge->send(clientTarget, m_id, QStringLiteral("create"), {appId, userId});
}

WebRtmClient::~WebRtmClient()
{
    if (m_bridge) {
        m_bridge->send(clientTarget, m_id, QStringLiteral("destroy"), {});
        m_bridge->removeClient(m_id);
    }
}

void WebRtmClient::request(const QString& operation, const QVariantList& arguments, Completion completion)
{
    if (!m_bridge) {
        completion(ErrorInfo{-1, QStringLiteral("The room page is not running.")});
        return;
    }
    m_bridge->request(clientTarget, m_id, operation, arguments,
                      [completion = std::move(completion)](const std::optional<WebRoomBridge::Failure>& failure) {
                          if (failure) {
                              completion(ErrorInfo{failure->code, failure->reason});
                          } else {
                              completion(std::nullopt);
                          }
                      });
}

void WebRtmClient::login(const QString& token, Completion completion)
{
    // The token travels as an argument of the call, never in an address or a log.
    request(QStringLiteral("login"), {token}, std::move(completion));
}

void WebRtmClient::subscribe(const QString& channelName, Completion completion)
{
    request(QStringLiteral("subscribe"), {channelName}, std::move(completion));
}

void WebRtmClient::logout()
{
    if (m_bridge) {
        m_bridge->send(clientTarget, m_id, QStringLiteral("logout"), {});
    }
}

void WebRtmClient::handleEvent(const QString& name, const QVariantList& arguments)
{
    if (name == u"linkState" && !arguments.isEmpty()) {
        emit linkStateChanged(this, arguments.at(0).toInt());
    } else if (name == u"message" && arguments.size() >= 2) {
        const QVariant payload = arguments.at(1);
        const std::optional<QString> text =
            payload.isNull() ? std::nullopt : std::optional<QString>(payload.toString());
        emit messageReceived(this, arguments.at(0).toString(), text);
    } else {
        qCWarning(lcWebRoom) << "the room page reported an unknown client event" << name;
    }
}
