#pragma once

#include "platform/MicrophonePermission.h"

#include <memory>

class OnDemandAudioInput;

// The microphone permission of a live translation: this desktop asks the user nothing, so a program
// may record as soon as there is something to record from. Granted while the sound server offers
// at least one audio input, which the audio input plugin tells (loaded by the first question);
// refused without the plugin.
class AudioInputMicrophonePermission final : public MicrophonePermission
{
public:
    explicit AudioInputMicrophonePermission(std::shared_ptr<OnDemandAudioInput> input);

    bool isAuthorized() override;

private:
    std::shared_ptr<OnDemandAudioInput> m_input;
};
