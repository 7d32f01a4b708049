#pragma once

#include "service/AppleLoginProof.h"

#include <QString>

#include <variant>

// What a provider sign-in hands to the identity client to exchange for a service session.
struct MacProviderCredential
{
    struct Google
    {
        QString token; // the Google ID token
        QString label; // the account's e-mail address, or "Google account"

        bool operator==(const Google&) const = default;
    };

    struct Apple
    {
        QString code; // the authorization code
        AppleLoginProof proof;

        bool operator==(const Apple&) const = default;
    };

    std::variant<Google, Apple> value;

    const Google* google() const { return std::get_if<Google>(&value); }
    const Apple* apple() const { return std::get_if<Apple>(&value); }

    bool operator==(const MacProviderCredential&) const = default;
};
