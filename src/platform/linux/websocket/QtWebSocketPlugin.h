#pragma once

#include "platform/WebSocketPlugin.h"

#include <QObject>

// WebSocket connections through Qt WebSockets, as a library loaded at run time: loading it brings in
// Qt WebSockets and Qt Network, which the program otherwise never maps.
class QtWebSocketPlugin final : public QObject, public WebSocketPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebSocketPlugin_iid)
    Q_INTERFACES(WebSocketPlugin)

public:
    std::unique_ptr<WebSocketConnection> createConnection(const WebSocketConnection::Trust& trust,
                                                          qint64 maxIncomingMessage) override;
};
