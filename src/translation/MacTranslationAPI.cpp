#include "translation/MacTranslationAPI.h"

#include "core/HttpRequest.h"
#include "core/InputCredentials.h"
#include "core/InputDecoder.h"
#include "core/InputDecodingError.h"
#include "core/InputEncodingError.h"
#include "core/InputFailure.h"
#include "core/TranslationServiceError.h"
#include "core/WrenikRequestFailure.h"
#include "service/HttpTransport.h"
#include "service/InputAuthentication.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <exception>

namespace {

// JSON has no form for an infinite number or NaN, and Qt would quietly write null in its place: the
// service would start a task with a value nobody chose.
bool hasNonFiniteNumber(const QJsonValue& value)
{
    if (value.isDouble()) {
        return !std::isfinite(value.toDouble());
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::any_of(array.begin(), array.end(), [](const QJsonValue& item) { return hasNonFiniteNumber(item); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        return std::any_of(object.begin(), object.end(),
                           [](const QJsonValue& item) { return hasNonFiniteNumber(item); });
    }
    return false;
}

[[noreturn]] void signInRequired()
{
    throw InputFailure(QStringLiteral("INPUT_SIGN_IN_REQUIRED"));
}

} // namespace

MacTranslationAPI::MacTranslationAPI(QUuid userID, ServiceContext context,
                                     std::shared_ptr<InputAuthentication> authentication)
    : m_userID(std::move(userID)), m_context(std::move(context)), m_authentication(std::move(authentication))
{
}

void MacTranslationAPI::requireUser(const InputCredentials& credentials) const
{
    if (credentials.userId != m_userID) {
        signInRequired();
    }
}

HttpRequest MacTranslationAPI::makeRequest(const QString& path, const std::optional<QByteArray>& json,
                                           const InputCredentials& credentials) const
{
    QUrl url = m_context.endpoint;
    url.setPath(url.path() + u'/' + path);
    HttpRequest request(url, json ? QByteArrayLiteral("POST") : QByteArrayLiteral("GET"));
    request.timeout = requestTimeout;
    // Every attempt gets its own request id.
    m_context.client.apply(request);
    request.setHeader("Authorization", "Bearer " + credentials.accessToken.toUtf8());
    if (json) {
        request.body = *json;
        request.setHeader("Content-Type", "application/json");
    }
    return request;
}

QCoro::Task<QByteArray> MacTranslationAPI::send(QString path, std::optional<QJsonObject> body) const
{
    std::optional<QByteArray> json;
    if (body) {
        if (hasNonFiniteNumber(*body)) {
            throw InputEncodingError();
        }
        json = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    QCoro::Task<QByteArray> sending = perform(*this, std::move(path), std::move(json));
    const QByteArray answer = co_await sending;
    co_return answer;
}

QCoro::Task<QByteArray> MacTranslationAPI::perform(MacTranslationAPI self, QString path, std::optional<QByteArray> json)
{
    QCoro::Task<InputCredentials> asking = self.m_authentication->currentCredentials();
    InputCredentials credentials = co_await asking;
    for (bool last = false;; last = true) {
        self.requireUser(credentials);
        const HttpRequest request = self.makeRequest(path, json, credentials);

        HttpResponse response;
        std::exception_ptr transportError;
        try {
            QCoro::Task<HttpResponse> sending = self.m_context.transport->send(request);
            response = co_await sending;
        } catch (...) {
            transportError = std::current_exception();
        }
        if (transportError) {
            WrenikRequestFailure::report(transportError, std::nullopt, request, self.m_context.endpoint, u"http");
            std::rethrow_exception(transportError);
        }

        if (response.status >= 200 && response.status <= 299) {
            co_return response.body;
        }
        if (response.status == 401 && !last) {
            QCoro::Task<InputCredentials> renewing = self.m_authentication->currentCredentials(credentials.accessToken);
            credentials = co_await renewing;
            continue;
        }
        WrenikRequestFailure::report(nullptr, response.status, request, self.m_context.endpoint, u"http");
        if (response.status == 401) {
            signInRequired();
        }
        throw TranslationServiceError::network();
    }
}

QCoro::Task<QJsonObject> MacTranslationAPI::request(QString path, std::optional<QJsonObject> body) const
{
    QCoro::Task<QByteArray> sending = send(std::move(path), std::move(body));
    const QByteArray answer = co_await sending;
    co_return readAnswer(answer);
}

QJsonObject MacTranslationAPI::readAnswer(const QByteArray& body)
{
    const QJsonValue top = InputDecoder::parse(body);
    if (!top.isObject() && !top.isArray()) {
        throw InputDecodingError(QString(), QStringLiteral("not valid JSON: the top level is no object or array"));
    }
    if (!top.isObject()) {
        throw TranslationServiceError::network();
    }
    const QJsonObject object = top.toObject();
    const QJsonValue data = object.value(u"data");
    return data.isObject() ? data.toObject() : object;
}
