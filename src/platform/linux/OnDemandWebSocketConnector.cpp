/*
 * Hands out WebSocket connections made by a plugin that is loaded on the first request.
 * connection() asks plugin() for the cached pointer and passes its arguments on to it; a failed
 * load is remembered too.
 */
#include "platform/linux/OnDemandWebSocketConnector.h"

#include "platform/WebSocketPlugin.h"
#include "platform/linux/RuntimePlugin.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcWebSocket, "app.quibrel.platform.websocket")

} // namespace

OnDemandWebSocketConnector::OnDemandWebSocketConnector(QStringList folders, QString fileName)
    : m_folders(std::move(folders)), m_fileName(std::move(fileName))
{
}

std::unique_ptr<WebSocketConnection> OnDemandWebSocketConnector::connection(const WebSocketConnection::Trust& trust,
                                                                            qint64 maxIncomingMessage)
{
    WebSocketPlugin* const loaded = plugin();
    if (!loaded) {
        return nullptr;
    }
    return loaded->createConnection(trust, maxIncomingMessage);
}

WebSocketPlugin* OnDemandWebSocketConnector::plugin()
{
    if (!m_tried) {
        // Set before loading, since a null m_plugin alone could not tell a failed attempt from
        // none at all.
        m_tried = true;
        QElapsedTimer loading;
        loading.start();
        // The cast also gives null for an object of another interface, which connection() treats
        // like a failed load.
        m_plugin = qobject_cast<WebSocketPlugin*>(
            RuntimePlugin::instance(m_folders, m_fileName, WebSocketPlugin_iid, lcWebSocket()));
        // Without it, RuntimePlugin has said why.
        if (m_plugin) {
            qCDebug(lcWebSocket) << "WebSocket plugin loaded in" << loading.elapsed() << "ms";
        }
    }
    return m_plugin;
}
