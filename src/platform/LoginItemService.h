#pragma once

#include <QString>

// Whether the application starts by itself when the user logs in, as the desktop offers it.
class LoginItemService
{
public:
    enum class Status
    {
        notRegistered,
        enabled,
        // Registered, but the desktop waits for the user to allow it.
        requiresApproval,
        // The application cannot be registered at all (its program cannot be found).
        notFound,
    };

    virtual ~LoginItemService() = default;

    virtual Status status() = 0;
    // On failure, false with a message for the user in `error`.
    virtual bool registerItem(QString* error) = 0;
    virtual bool unregisterItem(QString* error) = 0;
    // Shows the desktop's own settings of programs started at login, where there are any.
    virtual void openLoginItemsSettings() = 0;
};
