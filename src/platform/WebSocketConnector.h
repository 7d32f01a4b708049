#pragma once

#include "platform/WebSocketConnection.h"

#include <memory>

// Makes WebSocket connections for the engines that talk to a service over one.
class WebSocketConnector
{
public:
    virtual ~WebSocketConnector();

    // A new connection of the calling thread, not yet open, that trusts `trust` and takes in
    // messages of at most `maxIncomingMessage` bytes (a larger one fails it). None when this program
    // cannot make connections at all.
    virtual std::unique_ptr<WebSocketConnection> connection(const WebSocketConnection::Trust& trust,
                                                            qint64 maxIncomingMessage) = 0;
};
