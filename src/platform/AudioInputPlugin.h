#pragma once

#include "platform/Microphone.h"

#include <QtPlugin>

#include <memory>

class Clock;

// A library, loaded at run time, that reaches the sound server's audio inputs: the real one brings the
// multimedia stack and the sound server's client library, which a program that never records should
// not map.
class AudioInputPlugin
{
public:
    virtual ~AudioInputPlugin();

    // The default input as a microphone of the calling thread, which times its device checks on
    // `clock`.
    virtual std::unique_ptr<Microphone> createMicrophone(std::shared_ptr<Clock> clock) = 0;
    // Whether the sound server offers at least one audio input.
    virtual bool hasAudioInput() = 0;
};

#define AudioInputPlugin_iid "app.quibrel.AudioInputPlugin/1"
Q_DECLARE_INTERFACE(AudioInputPlugin, AudioInputPlugin_iid)
