/*
 * Hands out microphones built on Qt Multimedia and tells whether that library currently lists at
 * least one audio input.
 */
#include "platform/linux/audioinput/QtAudioInputPlugin.h"

#include "platform/linux/audioinput/QtMicrophone.h"

#include <QAudioDevice>
#include <QMediaDevices>

std::unique_ptr<Microphone> QtAudioInputPlugin::createMicrophone(std::shared_ptr<Clock> clock)
{
    return std::make_unique<QtMicrophone>(std::move(clock));
}

bool QtAudioInputPlugin::hasAudioInput()
{
    return !QMediaDevices::audioInputs().isEmpty();
}
