#include "platform/RoomBackend.h"

RoomBackend::~RoomBackend() = default;
