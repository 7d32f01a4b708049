/*
 * Creates each connection as a QtWebSocketConnection behind the WebSocketConnection interface and
 * passes ownership to the caller, with trust settings and size limit unchanged.
 */
#include "platform/linux/websocket/QtWebSocketPlugin.h"

#include "platform/linux/websocket/QtWebSocketConnection.h"

std::unique_ptr<WebSocketConnection> QtWebSocketPlugin::createConnection(const WebSocketConnection::Trust& trust,
                                                                         qint64 maxIncomingMessage)
{
    return std::make_unique<QtWebSocketConnection>(trust, maxIncomingMessage);
}
