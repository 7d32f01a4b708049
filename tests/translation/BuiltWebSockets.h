#pragma once

#include "platform/linux/OnDemandWebSocketConnector.h"

#include <QStringList>

#include <memory>

// The program's WebSocket connections: the WebSocket plugin, loaded from where the build puts it, as
// the program loads it. The test programs link Qt WebSockets themselves only for their servers.
inline std::shared_ptr<OnDemandWebSocketConnector> builtWebSockets()
{
    return std::make_shared<OnDemandWebSocketConnector>(QStringList{QStringLiteral(QUIBREL_PLUGIN_DIR)},
                                                        QStringLiteral(QUIBREL_WEBSOCKET_PLUGIN_FILE));
}
