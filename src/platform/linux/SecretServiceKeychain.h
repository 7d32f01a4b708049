#pragma once

#include "platform/Keychain.h"

// Keychain items as Secret Service items (libsecret), looked up by the attributes "service",
// "account" and, when given, "access-group". The secret is stored as binary data.
class SecretServiceKeychain final : public Keychain
{
public:
    ReadResult copyMatching(const Query& query, bool returnData) override;
    Status add(const Query& query, const QByteArray& data) override;
    Status update(const Query& query, const QByteArray& data) override;
    Status remove(const Query& query) override;

private:
    Status store(const Query& query, const QByteArray& data);
};
