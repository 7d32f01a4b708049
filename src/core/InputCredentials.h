#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

class InputJsonReader;
class InputJsonWriter;

// The signed-in service session shared by every client of the service on the machine. The
// generation names this stored instance of a session, so that a writer replaces only the session it
// read and a refresh failure acts only on the session it was made for.
struct InputCredentials
{
    QString accessToken;
    QString refreshToken;
    double expiresAt = 0;        // seconds since 1970
    double refreshExpiresAt = 0; // seconds since 1970
    QUuid userId;
    QUuid generation;

    InputCredentials() = default;
    // A new session: a fresh random generation.
    InputCredentials(QString accessToken, QString refreshToken, double expiresAt, double refreshExpiresAt,
                     QUuid userId);

    // True while the access token is valid for more than another 60 seconds.
    bool isAccessTokenFresh(const QDateTime& now) const;

    bool operator==(const InputCredentials&) const = default;

    static InputCredentials decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;
};

// The user an access token names: the "sub" of its payload, when it is a UUID. The token's signature
// and expiry are not examined; this only checks that a token belongs to the expected user.
std::optional<QUuid> accessTokenSubject(const QString& accessToken);
