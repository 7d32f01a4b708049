#include "platform/RoomBackend.h"

RoomBackend::~RoomBackend() = default;

QCoro::Task<void> RoomBackend::prepare()
{
    co_return;
}
