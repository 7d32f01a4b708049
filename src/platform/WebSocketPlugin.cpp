#include "platform/WebSocketPlugin.h"

WebSocketPlugin::~WebSocketPlugin() = default;
