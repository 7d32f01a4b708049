#include "platform/WebSocketConnector.h"

WebSocketConnector::~WebSocketConnector() = default;
