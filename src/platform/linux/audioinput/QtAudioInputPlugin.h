#pragma once

#include "platform/AudioInputPlugin.h"

#include <QObject>

// The audio inputs through Qt Multimedia (PulseAudio or PipeWire underneath), as a library loaded at
// run time: loading it brings in Qt Multimedia and libpulse, which the program otherwise never maps.
class QtAudioInputPlugin final : public QObject, public AudioInputPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AudioInputPlugin_iid)
    Q_INTERFACES(AudioInputPlugin)

public:
    std::unique_ptr<Microphone> createMicrophone(std::shared_ptr<Clock> clock) override;
    bool hasAudioInput() override;
};
