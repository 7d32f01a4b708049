/*
 * Keeps no answer of its own: each call asks the plugin again, so the result can change from one
 * call to the next.
 */
#include "platform/linux/AudioInputMicrophonePermission.h"

#include "platform/AudioInputPlugin.h"
#include "platform/linux/OnDemandAudioInput.h"

#include <utility>

AudioInputMicrophonePermission::AudioInputMicrophonePermission(std::shared_ptr<OnDemandAudioInput> input)
    : m_input(std::move(input))
{
}

bool AudioInputMicrophonePermission::isAuthorized()
{
    AudioInputPlugin* const plugin = m_input->plugin();
    return plugin && plugin->hasAudioInput();
}
