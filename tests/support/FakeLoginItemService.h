#pragma once

#include "platform/LoginItemService.h"

// A login item a test sets: the status it reports, whether (un)registering fails and with what text.
class FakeLoginItemService final : public LoginItemService
{
public:
    Status current = Status::notRegistered;
    // What registering leaves behind when it succeeds (requiresApproval: the desktop asks the user).
    Status afterRegistering = Status::enabled;
    QString failure;
    int settingsOpened = 0;

    Status status() override { return current; }
    bool registerItem(QString* error) override { return change(afterRegistering, error); }
    bool unregisterItem(QString* error) override { return change(Status::notRegistered, error); }
    void openLoginItemsSettings() override { ++settingsOpened; }

private:
    bool change(Status to, QString* error)
    {
        if (!failure.isEmpty()) {
            if (error) {
                *error = failure;
            }
            return false;
        }
        current = to;
        return true;
    }
};
