/*
 * Gives each kind of failed provider sign-in a translated text for the user and a fixed English
 * one for what().
 */
#include "service/MacProviderError.h"

#include <QCoreApplication>

QString MacProviderError::localizedDescription() const
{
    switch (kind) {
    case Kind::cancelled:
        return {};
    case Kind::unavailable:
        return QCoreApplication::translate("MacProviderError", "Unable to start sign-in. Please try again later.");
    case Kind::invalidResponse:
        return QCoreApplication::translate("MacProviderError", "Unable to complete sign-in. Please try again.");
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return {};
}

// Returns string literals, so nothing is allocated and the pointer stays valid after the exception
// is gone.
const char* MacProviderError::what() const noexcept
{
    switch (kind) {
    case Kind::cancelled:
        return "provider sign-in cancelled";
    case Kind::unavailable:
        return "provider sign-in unavailable";
    case Kind::invalidResponse:
        return "provider sign-in answer invalid";
    }
    return "provider sign-in failed";
}
