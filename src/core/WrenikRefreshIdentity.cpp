/*
 * Hashes a refresh token into an ID that is kept and compared in its place.
 */
#include "core/WrenikRefreshIdentity.h"

#include <QCryptographicHash>

WrenikRefreshIdentity::WrenikRefreshIdentity(const QString& refreshToken, std::optional<QUuid> sessionGeneration)
    : credentialID(makeCredentialID(refreshToken)), generation(sessionGeneration)
{
}

QString WrenikRefreshIdentity::makeCredentialID(const QString& refreshToken)
{
    // Changing the prefix or the zero byte changes the resulting IDs, so identities made earlier
    // would no longer match their tokens.
    QByteArray input("wrenik.refresh-request.v1");
    input.append('\0');
    input.append(refreshToken.toUtf8());
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

bool WrenikRefreshIdentity::matches(const QString& refreshToken, const std::optional<QUuid>& sessionGeneration) const
{
    if (credentialID != makeCredentialID(refreshToken)) {
        return false;
    }
    // When this identity has a generation, a session without one does not match, since a filled
    // optional never equals an empty one.
    return !generation || generation == sessionGeneration;
}
