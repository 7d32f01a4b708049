/*
 * Signs a user in with Google through the browser and yields an ID token with its email claim.
 * signIn() hands a shared Context to the runSignIn() coroutine, which listens on loopback first,
 * because the port becomes part of the redirect address, then opens the authorization page and
 * suspends. LoopbackRedirectReceiver resumes it with the parsed redirect once a request carries
 * the same state, or the cancellation token fails the wait. The code from that redirect is then
 * posted to the token endpoint with the PKCE verifier. A returned Result means that the endpoint
 * answered 2xx with a JSON object.
 */
#include "service/GoogleSignInFlow.h"

#include "core/CancellationError.h"
#include "core/HttpRequest.h"
#include "core/InputDecoder.h"
#include "core/InputDecodingError.h"
#include "core/SocketConnection.h"
#include "core/SocketListener.h"
#include "service/HttpTransport.h"
#include "service/MacProviderSignIn.h"
#include "service/PendingResult.h"
#include "service/URLComponents.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QUrlQuery>

#include <memory>
#include <system_error>
#include <utility>

using namespace std::chrono_literals;

namespace {

// Bounds what one connection may buffer while the end of its request head has not arrived: 16384
// bytes are still accepted, one more aborts the connection.
constexpr qsizetype maximumRedirectRequestBytes = 16 * 1024;

// Google's answers are outside input: text that is not strict JSON reads as nothing.
QJsonValue strictJsonOrNull(QByteArrayView text)
{
    try {
        return InputDecoder::parse(text);
    } catch (const InputDecodingError&) {
        // Null is not an object and converts to an empty one, so callers need no separate path for
        // bad JSON.
        return QJsonValue();
    }
}

// Waits on 127.0.0.1 for the browser's redirect that carries the expected state. Requests for other
// paths or with another state (any local program can connect) are answered and ignored; the first
// matching request settles `redirect` and ends the listening.
class LoopbackRedirectReceiver
{
public:
    explicit LoopbackRedirectReceiver(QString expectedState) : m_state(std::move(expectedState)) {}

    bool listen()
    {
        try {
            m_listener = SocketListener::onLoopback();
        } catch (const std::system_error&) {
            return false;
        }
        QObject::connect(m_listener.get(), &SocketListener::connectionWaiting, m_listener.get(),
                         [this] { acceptAll(); });
        return true;
    }
    // The system picks the port, so it is known only after listen() has succeeded; before that
    // this gives 0.
    quint16 port() const { return m_listener ? m_listener->port() : 0; }
    QObject* context() { return m_listener.get(); }

    PendingResult<URLComponents> redirect;

private:
    void acceptAll()
    {
        // Takes connections until none is waiting, so several that arrived before one signal are
        // all served.
        while (SocketConnection* connection = m_listener->nextConnection()) {
            // A request may arrive in pieces, so each connection collects its own bytes; the
            // handler's copy of the pointer keeps them between reads.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(connection, &SocketConnection::readyRead, connection,
                             [this, connection, buffer] { read(connection, *buffer); });
            QObject::connect(connection, &SocketConnection::disconnected, connection, &QObject::deleteLater);
        }
    }

    void read(SocketConnection* connection, QByteArray& buffer)
    {
        buffer += connection->readAll();
        // The blank line ends the request head. A GET needs no body, so nothing after it is waited
        // for.
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer.size() > maximumRedirectRequestBytes) {
                connection->abort();
            }
            return;
        }
        // "GET /?state=a&code=b HTTP/1.1" splits into exactly three parts: method, target and
        // version.
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
            answer(connection, 400, "Bad Request");
            return;
        }
        if (requestLine[0] != "GET") {
            answer(connection, 405, "Method Not Allowed");
            return;
        }
        const QString target = QString::fromLatin1(requestLine[1]);
        // Only a target that begins with a slash is appended to the fixed host, so it cannot
        // change the host being parsed. A request for /favicon.ico parses but gets 404 below, and
        // listening goes on.
        const auto components =
            target.startsWith(u'/') ? URLComponents::parse(QStringLiteral("http://127.0.0.1") + target) : std::nullopt;
        if (!components || components->percentEncodedPath != u"/") {
            answer(connection, 404, "Not Found");
            return;
        }
        // A missing state compares unequal too. The settled check refuses connections accepted
        // before the listener closed, and requests that come after a cancellation.
        if (components->queryValue(u"state") != m_state || redirect.isSettled()) {
            answer(connection, 400, "Bad Request");
            return;
        }
        answer(connection, 200, "OK");
        m_listener->close();
        // Last: the waiting sign-in may resume and end this receiver's life inside this call.
        redirect.resolve(*components);
    }

    static void answer(SocketConnection* connection, int status, const QByteArray& reason)
    {
        const QString text =
            status == 200
                ? QCoreApplication::translate("GoogleSignInFlow", "You can close this tab and return to Quibrel.")
                : QCoreApplication::translate("GoogleSignInFlow", "This sign-in address is not valid.");
        // The body is encoded first because Content-Length counts UTF-8 bytes, which can outnumber
        // the characters of a translated text.
        const QByteArray body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Quibrel</title></head>"
                                "<body><p>" +
                                text.toHtmlEscaped().toUtf8() + "</p></body></html>";
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
        head += "Content-Type: text/html; charset=utf-8\r\n";
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        head += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
        // The connection outlives the receiver until the page is written; the application still owns
        // it, so one whose browser never takes the page is freed at exit.
        connection->setParent(QCoreApplication::instance());
        // Drops the read handler, which points at the receiver, so later bytes cannot reach it
        // once it is gone. This also removes the deleteLater connection, which is why the next
        // line makes it again.
        connection->disconnect();
        QObject::connect(connection, &SocketConnection::disconnected, connection, &QObject::deleteLater);
        connection->write(head + body);
        connection->closeAfterWriting();
    }

    // Null until listen() succeeds. It is also the context object of the accept handler and of the
    // cancel callback, which ties both to its lifetime.
    std::unique_ptr<SocketListener> m_listener;
    QString m_state;
};

// Percent-encodes names and values, so an & or = inside a value cannot split a field: code with
// "4/a b" and grant_type with "x" give "code=4%2Fa%20b&grant_type=x".
QByteArray formEncoded(const QList<std::pair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty()) {
            body += '&';
        }
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

} // namespace

// The message reads the domain and code members, so both must stay declared before m_what. A
// refusal gives "Google sign-in failed: GoogleSignIn -5".
GoogleSignInFlow::Error::Error(QStringView errorDomain, long errorCode)
    : domain(errorDomain.toString()), code(errorCode),
      m_what(QStringLiteral("Google sign-in failed: %1 %2").arg(domain).arg(code).toStdString())
{
}

struct GoogleSignInFlow::Context
{
    // Outlives every sign-in, by the constructor's contract.
    HttpTransport& transport;
    URLOpener openURL;
    Endpoints endpoints;
};

namespace {

using Error = GoogleSignInFlow::Error;
using Result = GoogleSignInFlow::Result;

// A free coroutine with its parameters by value: its frame owns the context, configuration and
// token, so nothing refers back to the GoogleSignInFlow while the browser is open.
QCoro::Task<Result> runSignIn(std::shared_ptr<const GoogleSignInFlow::Context> context,
                              GoogleSignInFlow::Configuration configuration, CancellationToken token)
{
    token.throwIfCancelled();
    const QString state = MacProviderSignIn::randomToken();
    const QString verifier = MacProviderSignIn::randomToken();

    LoopbackRedirectReceiver receiver(state);
    if (!receiver.listen()) {
        throw Error(Error::signInDomain, Error::cannotStartCode);
    }
    const QString redirectURI = QStringLiteral("http://127.0.0.1:%1/").arg(receiver.port());

    QUrl authorization = context->endpoints.authorization;
    // Starts from the endpoint's own query, so parameters already in a configured address are
    // kept.
    QUrlQuery query(authorization);
    query.addQueryItem(QStringLiteral("client_id"), configuration.clientID);
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectURI);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid email profile"));
    // Only the hash of the verifier goes through the browser. The verifier itself follows in the
    // token request, so an intercepted code is not enough for the exchange.
    query.addQueryItem(QStringLiteral("code_challenge"), MacProviderSignIn::codeChallenge(verifier));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("state"), state);
    authorization.setQuery(query);
    // An empty opener is checked first, since calling it would throw std::bad_function_call
    // instead of Error.
    if (!context->openURL || !context->openURL(authorization)) {
        throw Error(Error::signInDomain, Error::cannotStartCode);
    }

    PendingResult<URLComponents> redirect = receiver.redirect;
    // Without this, a user who never finishes in the browser would leave the coroutine suspended
    // even after a cancel.
    token.onCancel(receiver.context(),
                   [redirect]() mutable { redirect.fail(std::make_exception_ptr(CancellationError())); });
    const URLComponents answer = co_await redirect;

    // An error is looked for before the code, so an answer with both counts as a failure. Only
    // access_denied maps to cancelledCode.
    const bool hasError =
        std::ranges::any_of(answer.queryItems(), [](const auto& item) { return item.name == u"error"; });
    if (hasError) {
        const bool refused = answer.queryValue(u"error") == u"access_denied";
        throw Error(Error::signInDomain, refused ? Error::cancelledCode : Error::unknownCode);
    }
    const std::optional<QString> code = answer.queryValue(u"code");
    if (!code || code->isEmpty()) {
        throw Error(Error::signInDomain, Error::unknownCode);
    }

    QList<std::pair<QString, QString>> fields{
        {QStringLiteral("code"), *code},
        {QStringLiteral("client_id"), configuration.clientID},
    };
    if (configuration.clientSecret && !configuration.clientSecret->isEmpty()) {
        fields.append({QStringLiteral("client_secret"), *configuration.clientSecret});
    }
    // OAuth requires the same redirect address here as in the authorization request, so both use
    // one string.
    fields.append({QStringLiteral("redirect_uri"), redirectURI});
    fields.append({QStringLiteral("code_verifier"), verifier});
    fields.append({QStringLiteral("grant_type"), QStringLiteral("authorization_code")});

    HttpRequest request(context->endpoints.token, QByteArrayLiteral("POST"));
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setHeader("Accept", "application/json");
    request.timeout = 60s;
    request.body = formEncoded(fields);
    // The token also covers the exchange, but a cancel noticed here surfaces as the transport's
    // URLError, not as CancellationError.
    auto exchanging = context->transport.send(std::move(request), token);
    const HttpResponse response = co_await std::move(exchanging);
    if (response.status < 200 || response.status > 299) {
        throw Error(Error::tokenEndpointDomain, response.status);
    }
    const QJsonValue document = strictJsonOrNull(response.body);
    if (!document.isObject()) {
        throw Error(Error::signInDomain, Error::unknownCode);
    }
    Result result;
    // A missing or non-string id_token becomes an empty string, for which emailClaim() returns
    // none; the sign-in still succeeds.
    result.idToken = document.toObject().value(QStringLiteral("id_token")).toString();
    result.email = GoogleSignInFlow::emailClaim(result.idToken);
    co_return result;
}

} // namespace

GoogleSignInFlow::GoogleSignInFlow(HttpTransport& transport, URLOpener openURL, Endpoints endpoints)
    : m_context(std::make_shared<const Context>(Context{transport, std::move(openURL), std::move(endpoints)}))
{
}

GoogleSignInFlow::~GoogleSignInFlow() = default;

QCoro::Task<GoogleSignInFlow::Result> GoogleSignInFlow::signIn(Configuration configuration, CancellationToken token)
{
    // Copies the shared pointer into the coroutine, which is what lets this object be destroyed
    // during a sign-in.
    return runSignIn(m_context, std::move(configuration), std::move(token));
}

const GoogleSignInFlow::Endpoints& GoogleSignInFlow::endpoints() const
{
    return m_context->endpoints;
}

std::optional<QString> GoogleSignInFlow::emailClaim(const QString& idToken)
{
    // A signed token is header.payload.signature. Empty parts are skipped, so "a..c" counts as two
    // pieces and gives no email.
    const QStringList pieces = idToken.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() != 3) {
        return std::nullopt;
    }
    // With the abort option, a character outside the URL-safe alphabet fails the decoding instead
    // of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(
        pieces[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    // A payload that is not a JSON object yields an undefined value here, which the string check
    // below turns into none.
    const QJsonValue email = strictJsonOrNull(*decoded).toObject().value(QStringLiteral("email"));
    if (!email.isString() || email.toString().isEmpty()) {
        return std::nullopt;
    }
    return email.toString();
}
