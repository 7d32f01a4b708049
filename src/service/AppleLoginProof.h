#pragma once

#include <QString>

// What an Apple sign-in made before it opened the authorize page: the state it expects back, the
// nonce and the PKCE verifier. The service checks all three with the authorization code.
struct AppleLoginProof
{
    QString state;
    QString nonce;
    QString verifier;

    bool operator==(const AppleLoginProof&) const = default;
};
