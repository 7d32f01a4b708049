#include "platform/RtcEngine.h"

RtcEngine::~RtcEngine() = default;
