#pragma once

#include "core/Clock.h"
#include "platform/Microphone.h"

#include <memory>

class OnDemandAudioInput;

// The default input through the audio input plugin, which its first start loads: until then the
// program maps nothing of the multimedia stack. Without the plugin it never starts, as without an
// input device. Reports what the plugin's microphone reports.
class OnDemandMicrophone final : public Microphone
{
    Q_OBJECT

public:
    OnDemandMicrophone(std::shared_ptr<OnDemandAudioInput> input, std::shared_ptr<Clock> clock,
                       QObject* parent = nullptr);
    ~OnDemandMicrophone() override;

    std::optional<Format> start() override;
    void stop() override;

private:
    std::shared_ptr<OnDemandAudioInput> m_input;
    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<Microphone> m_microphone;
};
