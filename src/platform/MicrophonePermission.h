#pragma once

#include <qcoro/qcorotask.h>

// Whether this program may record from the microphone, as the desktop decides it.
class MicrophonePermission
{
public:
    virtual ~MicrophonePermission() = default;

    // Answers at once, without asking the user.
    virtual bool isAuthorized() = 0;

    // Asks for access where the desktop asks the user, and answers once it knows. A desktop that
    // asks nobody answers what isAuthorized() says.
    virtual QCoro::Task<bool> request();
};
