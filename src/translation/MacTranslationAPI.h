#pragma once

#include "service/ServiceContext.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class HttpRequest;
class InputAuthentication;
struct InputCredentials;

// The authorised JSON requests of the translation features (the room token, the start and the end
// of a translation task) for one account. It sends on the session every client of the service
// shares and with the credentials of the one InputAuthentication, so a session renewed by any client
// serves it too; after a 401 it renews the session and sends once more.
//
// A plain value: it keeps no state, cache or connection, copies may be used at once, and each call
// works on its own copy, so the value may go away while a call runs. Calls run on the UI thread.
class MacTranslationAPI
{
public:
    static constexpr std::chrono::seconds requestTimeout{25};

    MacTranslationAPI(QUuid userID, ServiceContext context, std::shared_ptr<InputAuthentication> authentication);

    const QUuid& userID() const { return m_userID; }

    // Sends `path` (relative to the service base URL): a POST with `body` as JSON when there is one,
    // else a GET without a body. Returns the body of a 2xx answer.
    //
    // Throws InputFailure "INPUT_SIGN_IN_REQUIRED" when the session belongs to another account
    // (before either attempt; nothing is sent then) or the service refuses the renewed session too,
    // InputEncodingError when the body holds a number JSON has no form for (nothing is sent),
    // TranslationServiceError::network() for any other answer outside 2xx, and passes the errors of
    // InputAuthentication and of the transport (URLError) on unchanged. Refused answers and transport
    // failures are reported as a WrenikRequestFailure; a first 401 is not.
    QCoro::Task<QByteArray> send(QString path, std::optional<QJsonObject> body = std::nullopt) const;

    // send(), then the answer read as a JSON object: its "data" member when that is an object,
    // otherwise the whole object. Throws InputDecodingError for an answer that is no JSON object or
    // array, and TranslationServiceError::network() for an array.
    QCoro::Task<QJsonObject> request(QString path, std::optional<QJsonObject> body = std::nullopt) const;

    // The object of an answer that `request` returns; throws as `request` does.
    static QJsonObject readAnswer(const QByteArray& body);

private:
    static QCoro::Task<QByteArray> perform(MacTranslationAPI self, QString path, std::optional<QByteArray> json);
    HttpRequest makeRequest(const QString& path, const std::optional<QByteArray>& json,
                            const InputCredentials& credentials) const;
    void requireUser(const InputCredentials& credentials) const;

    QUuid m_userID;
    ServiceContext m_context;
    std::shared_ptr<InputAuthentication> m_authentication;
};
