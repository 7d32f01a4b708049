/*
 * Posts flat JSON objects of texts to the service's identity paths and turns a sign-in answer into
 * stored credentials. Both sign-in methods only pick a path and fields, then meet in signIn, which
 * holds the busy flag while it adds the installation identifier, posts, decodes the answer, checks
 * the token's user and saves. The other requests go to postRequest with a copy of the context and
 * leave that flag alone. Coroutines here take their arguments by value and never use the
 * MacIdentity object itself, so they can finish after it has gone.
 */
#include "service/MacIdentity.h"

#include "core/Background.h"
#include "core/HttpRequest.h"
#include "core/InputCredentials.h"
#include "core/InputDecoder.h"
#include "core/InputEnvelope.h"
#include "core/InputFailure.h"
#include "core/InternetDateTime.h"
#include "core/UuidText.h"
#include "core/WrenikClientContext.h"
#include "core/WrenikRequestFailure.h"
#include "service/HttpTransport.h"
#include "service/MacAuthError.h"
#include "service/MacProviderSignIn.h"
#include "store/InputCredentialStore.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSettings>

using namespace std::chrono_literals;

namespace {

const QString invalidResponseCode = QStringLiteral("INPUT_INVALID_RESPONSE");

// Accepts both forms of an expiry and yields seconds since 1970 for each: the text
// "1970-01-01T00:01:00Z" and the number 60 both give 60.
double expiryTime(const InputJsonReader& reader, QStringView codingName)
{
    const QJsonValue value = reader.value(codingName);
    if (value.isString()) {
        if (const auto seconds = MacIdentity::internetDateTime(value.toString())) {
            return *seconds;
        }
        // Text that is no date-time must fail here; further down it would be read as a number and
        // fail with the decoder's error instead of this code.
        throw InputFailure(invalidResponseCode);
    }
    // A number, or the decoder's own error for a missing key or another type.
    return reader.required<double>(codingName);
}

// Sends one identity request. Free of any MacIdentity state, so it may outlive the object.
QCoro::Task<QByteArray> postRequest(ServiceContext context, QString path, QMap<QString, QString> fields)
{
    // The endpoint's own path stays as a prefix. With "/api" the slash is added first, so
    // "identity/email/login" gives "/api/identity/email/login" and not "/apiidentity/email/login".
    // Callers therefore pass paths without a leading slash.
    QUrl url = context.endpoint;
    QString basePath = url.path();
    if (!basePath.endsWith(u'/')) {
        basePath += u'/';
    }
    url.setPath(basePath + path);

    HttpRequest request(url, QByteArrayLiteral("POST"));
    request.timeout = 60s;
    context.client.apply(request);
    request.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    // Every value becomes a JSON string, so a number or nested object cannot be sent this way.
    QJsonObject object;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        object.insert(it.key(), it.value());
    }
    request.body = QJsonDocument(object).toJson(QJsonDocument::Compact);

    HttpResponse response;
    try {
        auto sending = context.transport->send(request);
        response = co_await std::move(sending);
    } catch (...) {
        // No status exists when the transport throws, hence the empty optional. The bare rethrow
        // keeps the original exception type for the caller.
        WrenikRequestFailure::report(std::current_exception(), std::nullopt, request, context.endpoint, u"http");
        throw;
    }
    // A status such as 0 or 600 is no HTTP answer, so it fails as an invalid response and is not
    // passed to the failure report.
    if (response.status < 100 || response.status > 599) {
        throw InputFailure(invalidResponseCode);
    }
    if (response.status >= 200 && response.status <= 299) {
        co_return response.body;
    }
    // The service's error body is never read.
    WrenikRequestFailure::report(nullptr, response.status, request, context.endpoint, u"http");
    // Only 429 has an error of its own. Every other status that gets here, such as 302, 401 or
    // 500, ends as unableToSignIn.
    if (response.status == 429) {
        throw MacAuthError::tooManyAttempts();
    }
    throw MacAuthError::unableToSignIn();
}

// Awaits the request so that its errors still reach the caller, and drops the body of a successful
// answer.
QCoro::Task<void> postDroppingAnswer(ServiceContext context, QString path, QMap<QString, QString> fields)
{
    auto posting = postRequest(std::move(context), std::move(path), std::move(fields));
    co_await std::move(posting);
}

} // namespace

// Held by shared pointer in MacIdentity and in each running signIn, so a sign-in can still save
// its session and clear the flag after the object is destroyed.
struct MacIdentity::State
{
    ServiceContext context;
    std::shared_ptr<InputCredentialStore> store;
    std::shared_ptr<QSettings> defaults;
    bool authenticating = false;
};

namespace {

// QCoro tasks start when called, so the flag is already set when signInWithEmail or
// signInWithProvider returns its task. A refusal is thrown when the task is awaited.
QCoro::Task<QUuid> signIn(std::shared_ptr<MacIdentity::State> state, QString path, QMap<QString, QString> body)
{
    if (state->authenticating) {
        throw MacAuthError::alreadyInProgress();
    }
    // Nothing suspends between the check and this line, so two calls on the UI thread cannot both
    // pass.
    state->authenticating = true;
    // Clears the flag on success and on every exception. It is created after the check, so a
    // refused call cannot clear the flag of the sign-in that is running.
    const auto done = qScopeGuard([state] { state->authenticating = false; });

    body.insert(QStringLiteral("device_id"), UuidText::format(MacIdentity::installationID(*state->defaults)));
    auto posting = postRequest(state->context, std::move(path), std::move(body));
    const QByteArray answer = co_await std::move(posting);
    const auto tokens = InputCoding::makeDecoder().decode<InputEnvelope<MacIdentity::Tokens>>(answer).data;

    // A session is stored only for the user that its access token names.
    const std::optional<QUuid> subject = accessTokenSubject(tokens.accessToken);
    // A token without a readable subject is refused like one that names another user.
    // canRestoreSession repeats this comparison on stored credentials.
    if (!subject || *subject != tokens.userIdentifier) {
        throw InputFailure(invalidResponseCode);
    }
    const InputCredentials credentials(tokens.accessToken, tokens.refreshToken, tokens.expiresAt,
                                       tokens.refreshExpiresAt, tokens.userIdentifier);
    // A named task: GCC 12 destroys a lambda made inside a co_await expression twice.
    auto saving = Background::run([store = state->store, credentials] { store->save(credentials, std::nullopt, {}); });
    // The id is returned only after the save has ended, so a store failure reaches the caller and
    // the busy flag covers the save too.
    co_await std::move(saving);
    co_return tokens.userIdentifier;
}

} // namespace

// A missing or unreadable field throws, so no partly filled Tokens reaches signIn.
MacIdentity::Tokens MacIdentity::Tokens::decode(const InputJsonReader& reader)
{
    Tokens tokens;
    tokens.accessToken = reader.required<QString>(u"accessToken");
    tokens.refreshToken = reader.required<QString>(u"refreshToken");
    tokens.expiresAt = expiryTime(reader, u"expiresAt");
    tokens.refreshExpiresAt = expiryTime(reader, u"refreshExpiresAt");
    tokens.userIdentifier = reader.required<QUuid>(u"userIdentifier");
    return tokens;
}

MacIdentity::MacIdentity(ServiceContext context, std::shared_ptr<InputCredentialStore> store,
                         std::shared_ptr<QSettings> defaults)
    : m_state(std::make_shared<State>(State{std::move(context), std::move(store), std::move(defaults)}))
{
}

// Drops only this object's share of the state; a signIn still waiting holds its own.
MacIdentity::~MacIdentity() = default;

bool MacIdentity::authenticating() const
{
    return m_state->authenticating;
}

QCoro::Task<QUuid> MacIdentity::signInWithEmail(QString email, QString password, std::optional<QString> code)
{
    // Only the address is trimmed. The password is sent exactly as typed, because a space may
    // belong to it.
    QMap<QString, QString> body{
        {QStringLiteral("client_id"), WrenikClientContext::desktopClientID.toString()},
        {QStringLiteral("email"), email.trimmed()},
        {QStringLiteral("password"), password},
    };
    QString path = QStringLiteral("identity/email/login");
    if (code) {
        path = QStringLiteral("identity/email/verify-and-register");
        body.insert(QStringLiteral("code"), *code);
    }
    return signIn(m_state, std::move(path), std::move(body));
}

QCoro::Task<QUuid> MacIdentity::signInWithProvider(MacProviderCredential credential)
{
    QString path;
    QMap<QString, QString> body;
    if (const auto* google = credential.google()) {
        path = QStringLiteral("identity/login/google");
        body = {{QStringLiteral("client_id"), WrenikClientContext::desktopClientID.toString()},
                {QStringLiteral("id_token"), google->token}};
    } else if (const auto* apple = credential.apple()) {
        // The proof holds the values that MacProviderSignIn made for the browser page. That page's
        // URL carried only a hash of the verifier; the verifier itself is first sent here, with
        // the same redirect URI.
        path = QStringLiteral("identity/apple/native/exchange");
        body = {{QStringLiteral("authorization_code"), apple->code},
                {QStringLiteral("state"), apple->proof.state},
                {QStringLiteral("nonce"), apple->proof.nonce},
                {QStringLiteral("code_verifier"), apple->proof.verifier},
                {QStringLiteral("redirect_uri"), MacProviderSignIn::redirectURI.toString()}};
    }
    return signIn(m_state, std::move(path), std::move(body));
}

QCoro::Task<void> MacIdentity::sendCode(QString email)
{
    QMap<QString, QString> body{{QStringLiteral("client_id"), WrenikClientContext::desktopClientID.toString()},
                                {QStringLiteral("email"), email},
                                {QStringLiteral("purpose"), QStringLiteral("register")}};
    return postDroppingAnswer(m_state->context, QStringLiteral("identity/email/send-code"), std::move(body));
}

QCoro::Task<void> MacIdentity::confirmPasswordReset(QString email, QString code, QString newPassword)
{
    QMap<QString, QString> body{{QStringLiteral("email"), email},
                                {QStringLiteral("code"), code},
                                {QStringLiteral("new_password"), newPassword}};
    return postDroppingAnswer(m_state->context, QStringLiteral("identity/password/reset/confirm"), std::move(body));
}

QCoro::Task<QByteArray> MacIdentity::post(QString path, QMap<QString, QString> body)
{
    return postRequest(m_state->context, std::move(path), std::move(body));
}

QUuid MacIdentity::installationID(QSettings& defaults)
{
    const QVariant stored = defaults.value(installationIDKey.toString());
    // An unset key gives an invalid QVariant, which fails this test and leads to a new identifier.
    // A null UUID is replaced as well, since it would not tell installations apart.
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString();
        if (const std::optional<QUuid> uuid = UuidText::parse(text); uuid && !uuid->isNull()) {
            return *uuid;
        }
    }
    const QUuid made = QUuid::createUuid();
    defaults.setValue(installationIDKey.toString(), UuidText::format(made));
    return made;
}

// An unknown guest state refuses, because an empty optional does not equal false; writing !isGuest
// would accept it. The expiry test is strict: a refresh token that ends at 100 is refused when now
// is 100. The access token's own expiry is not considered, and a token without a subject never
// equals the user's id.
bool MacIdentity::canRestoreSession(const InputCredentials& credentials, std::optional<bool> isGuest, double now)
{
    return isGuest == false && credentials.refreshExpiresAt > now &&
           accessTokenSubject(credentials.accessToken) == credentials.userId;
}

std::optional<double> MacIdentity::internetDateTime(const QString& text)
{
    const std::optional<InternetDateTime> date = InternetDateTime::parse(text);
    return date ? std::optional<double>(date->secondsSince1970()) : std::nullopt;
}
