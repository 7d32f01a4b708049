#include "platform/linux/AudioInputMicrophonePermission.h"

#include <QAudioDevice>
#include <QMediaDevices>

bool AudioInputMicrophonePermission::isAuthorized()
{
    return !QMediaDevices::audioInputs().isEmpty();
}
