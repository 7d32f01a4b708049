#pragma once

// Whether this program may record from the microphone, as the desktop decides it.
class MicrophonePermission
{
public:
    virtual ~MicrophonePermission() = default;

    // Answers at once, without asking the user.
    virtual bool isAuthorized() = 0;
};
