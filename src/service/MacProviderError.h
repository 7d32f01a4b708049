#pragma once

#include <QString>

#include <exception>

// Why a provider sign-in did not produce a credential, thrown as an exception.
class MacProviderError : public std::exception
{
public:
    enum class Kind
    {
        cancelled,       // the user stopped the sign-in; callers show nothing
        unavailable,     // the sign-in could not start
        invalidResponse, // the provider's answer was unusable
    };

    explicit MacProviderError(Kind errorKind) : kind(errorKind) {}

    Kind kind;

    // The text for the user in the current language; empty for a cancelled sign-in.
    QString localizedDescription() const;

    const char* what() const noexcept override;
};
