#include "platform/WebSocketConnection.h"

WebSocketConnection::~WebSocketConnection() = default;
