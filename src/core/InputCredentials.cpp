/*
 * Holds a session, converts it to and from JSON, and tells which user an access token names.
 * Building a session from its parts draws a new generation, while decoding restores the stored
 * one, so a session read back still counts as the same instance.
 */
#include "core/InputCredentials.h"

#include "core/InputDecoder.h"
#include "core/InputJsonReader.h"
#include "core/UuidText.h"

#include <QJsonObject>

InputCredentials::InputCredentials(QString access, QString refresh, double expires, double refreshExpires, QUuid user)
    : accessToken(std::move(access)), refreshToken(std::move(refresh)), expiresAt(expires),
      refreshExpiresAt(refreshExpires), userId(user), generation(QUuid::createUuid())
{
}

bool InputCredentials::isAccessTokenFresh(const QDateTime& now) const
{
    // With the margin of 60 seconds, a token expiring at 1060 is fresh at 999.999 but no longer at
    // 1000.
    return expiresAt > static_cast<double>(now.toMSecsSinceEpoch()) / 1000.0 + 60.0;
}

InputCredentials InputCredentials::decode(const InputJsonReader& reader)
{
    InputCredentials c;
    c.accessToken = reader.required<QString>(u"accessToken");
    c.refreshToken = reader.required<QString>(u"refreshToken");
    c.expiresAt = reader.required<double>(u"expiresAt");
    c.refreshExpiresAt = reader.required<double>(u"refreshExpiresAt");
    c.userId = reader.required<QUuid>(u"userId");
    c.generation = reader.required<QUuid>(u"generation");
    return c;
}

void InputCredentials::encode(InputJsonWriter& writer) const
{
    writer.set(u"accessToken", accessToken);
    writer.set(u"refreshToken", refreshToken);
    writer.set(u"expiresAt", expiresAt);
    writer.set(u"refreshExpiresAt", refreshExpiresAt);
    writer.set(u"userId", userId);
    writer.set(u"generation", generation);
}

std::optional<QUuid> accessTokenSubject(const QString& accessToken)
{
    // Empty parts are dropped before counting, so a token with nothing after its last dot gives
    // two pieces and is refused.
    const QStringList pieces = accessToken.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() != 3) {
        return std::nullopt;
    }
    QString payload = pieces[1];
    // Tokens use the URL-safe base64 alphabet without padding; a payload of 6 characters gets two
    // = signs to reach 8.
    payload.replace(u'-', u'+').replace(u'_', u'/');
    while (payload.size() % 4 != 0) {
        payload += u'=';
    }
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    QJsonValue document;
    try {
        document = InputDecoder::parse(*decoded);
    } catch (const InputDecodingError&) {
        return std::nullopt;
    }
    // toObject gives an empty object for any other JSON value, so a payload that is no object ends
    // as none here.
    const QJsonValue sub = document.toObject().value(QStringLiteral("sub"));
    return sub.isString() ? UuidText::parse(sub.toString()) : std::nullopt;
}
