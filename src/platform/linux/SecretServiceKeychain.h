#pragma once

#include "platform/Keychain.h"

#include <string>

// Keychain items as Secret Service items (libsecret), looked up by the attributes "service",
// "account" and, when given, "access-group". The secret is stored as binary data.
//
// libsecret is opened with the first call (SecretLibrary), on the calling thread; when it cannot be
// opened, every call answers unavailable, as when the keyring cannot be reached.
class SecretServiceKeychain final : public Keychain
{
public:
    // The installed libsecret.
    SecretServiceKeychain();
    // The libsecret installed as `library` (a test names one that is not there).
    explicit SecretServiceKeychain(std::string library);

    ReadResult copyMatching(const Query& query, bool returnData) override;
    Status add(const Query& query, const QByteArray& data) override;
    Status update(const Query& query, const QByteArray& data) override;
    Status remove(const Query& query) override;

private:
    Status store(const Query& query, const QByteArray& data);

    std::string m_library;
};
