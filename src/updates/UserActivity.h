#pragma once

// Whether the user is in the middle of something an update must not interrupt (recording a
// dictation, translating, an account operation). Asked afresh at every check, install and relaunch,
// and by the poll of a deferred installation.
class UserActivity
{
public:
    virtual ~UserActivity() = default;

    virtual bool userBusy() const = 0;
};
