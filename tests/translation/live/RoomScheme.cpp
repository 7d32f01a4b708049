// The room page's URL scheme must be registered before the application object exists.
#include "platform/linux/webroom/WebRoomBackend.h"
#include "support/BeforeApplication.h"

namespace {

const BeforeApplication registerScheme([] { WebRoomBackend::registerUrlScheme(); });

} // namespace
