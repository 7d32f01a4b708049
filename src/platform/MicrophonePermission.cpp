#include "platform/MicrophonePermission.h"

QCoro::Task<bool> MicrophonePermission::request()
{
    co_return isAuthorized();
}
