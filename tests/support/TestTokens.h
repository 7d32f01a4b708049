#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// A token shaped like a JSON Web Token (header, payload, signature) around `payload`. Nothing here
// signs it: the program only reads such payloads, the service checks the signatures.
inline QString unsignedJwt(const QJsonObject& payload)
{
    const auto part = [](const QByteArray& bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(part(R"({"alg":"RS256"})") + '.' +
                               part(QJsonDocument(payload).toJson(QJsonDocument::Compact)) + '.' + part("signature"));
}
