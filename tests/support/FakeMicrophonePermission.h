#pragma once

#include "platform/MicrophonePermission.h"

// The microphone permission as a test sets it.
class FakeMicrophonePermission final : public MicrophonePermission
{
public:
    bool isAuthorized() override { return authorized; }

    bool authorized = true;
};
