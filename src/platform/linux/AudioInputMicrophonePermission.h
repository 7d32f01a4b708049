#pragma once

#include "platform/MicrophonePermission.h"

// The microphone permission of a live translation: this desktop asks the user nothing, so a program
// may record as soon as there is something to record from. Granted while the sound server offers
// at least one audio input.
class AudioInputMicrophonePermission final : public MicrophonePermission
{
public:
    bool isAuthorized() override;
};
