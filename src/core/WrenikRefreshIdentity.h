#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// Names the session a refresh was made for without keeping its refresh token: a one-way credential
// ID of the token plus, when known, the stored session's generation.
struct WrenikRefreshIdentity
{
    QString credentialID;
    std::optional<QUuid> generation;

    WrenikRefreshIdentity() = default;
    WrenikRefreshIdentity(const QString& refreshToken, std::optional<QUuid> generation);

    // 64 lower-case hex digits: SHA-256 of "wrenik.refresh-request.v1", a zero byte, then the token.
    static QString makeCredentialID(const QString& refreshToken);

    // Same token, and the generation too unless this identity carries none.
    bool matches(const QString& refreshToken, const std::optional<QUuid>& generation) const;

    bool operator==(const WrenikRefreshIdentity&) const = default;
};
