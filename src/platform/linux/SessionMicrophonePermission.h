#pragma once

#include "platform/MicrophonePermission.h"

// A program of the user's desktop session records through the sound server like every other
// program of the session: outside a sandbox there is no grant per application to ask for.
class SessionMicrophonePermission final : public MicrophonePermission
{
public:
    bool isAuthorized() override;
};
