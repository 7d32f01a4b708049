/*
 * Passes start and stop on to a microphone that the plugin makes at the first start that finds it,
 * and relays its signals as its own.
 */
#include "platform/linux/OnDemandMicrophone.h"

#include "platform/AudioInputPlugin.h"
#include "platform/linux/OnDemandAudioInput.h"

#include <utility>

OnDemandMicrophone::OnDemandMicrophone(std::shared_ptr<OnDemandAudioInput> input, std::shared_ptr<Clock> clock,
                                       QObject* parent)
    : Microphone(parent), m_input(std::move(input)), m_clock(std::move(clock))
{
}

OnDemandMicrophone::~OnDemandMicrophone()
{
    stop();
}

std::optional<Microphone::Format> OnDemandMicrophone::start()
{
    if (!m_microphone) {
        AudioInputPlugin* const plugin = m_input->plugin();
        if (!plugin) {
            return std::nullopt;
        }
        m_microphone = plugin->createMicrophone(m_clock);
        // Connected only when the microphone is made: a later start reuses it, so no signal
        // arrives twice.
        connect(m_microphone.get(), &Microphone::captured, this, &Microphone::captured);
        connect(m_microphone.get(), &Microphone::failed, this, &Microphone::failed);
    }
    return m_microphone->start();
}

void OnDemandMicrophone::stop()
{
    // Still empty when no start found the plugin; stopping, also from the destructor, then does
    // nothing.
    if (m_microphone) {
        m_microphone->stop();
    }
}
