/*
 * Reports the microphone as authorized on every call, without querying anything.
 */
#include "platform/linux/SessionMicrophonePermission.h"

bool SessionMicrophonePermission::isAuthorized()
{
    return true;
}
