#include "platform/SessionEvents.h"

SessionEvents::~SessionEvents() = default;
