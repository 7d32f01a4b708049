#pragma once

#include "platform/WebSocketConnection.h"

#include <QtPlugin>

#include <memory>

// A library, loaded at run time, that makes WebSocket connections: the real one brings Qt WebSockets
// and Qt Network (with the proxy and Kerberos libraries under it), which a program that never opens
// a connection should not map.
class WebSocketPlugin
{
public:
    virtual ~WebSocketPlugin();

    // A connection of the calling thread, as WebSocketConnector::connection() gives it.
    virtual std::unique_ptr<WebSocketConnection> createConnection(const WebSocketConnection::Trust& trust,
                                                                  qint64 maxIncomingMessage) = 0;
};

#define WebSocketPlugin_iid "app.quibrel.WebSocketPlugin/1"
Q_DECLARE_INTERFACE(WebSocketPlugin, WebSocketPlugin_iid)
