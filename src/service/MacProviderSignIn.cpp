/*
 * Gets a Google or Apple credential through the browser. For Apple it opens an authorize URL and
 * waits on a pending result, which finish settles after a callback URL, a timeout, a failed
 * browser start or cancel(). For Google it runs a GoogleSignInFlow, stopped through a cancellation
 * source listed in m_googleSignIns, and maps the flow's errors to MacProviderError. One Apple
 * sign-in can wait at a time, while Google ones are tracked by number and may overlap. Settling
 * either kind can resume a caller that destroys this object, so code after such a point uses
 * locals or a QPointer.
 */
#include "service/MacProviderSignIn.h"

#include "core/CancellationError.h"
#include "core/ErrorAs.h"
#include "core/URLError.h"
#include "service/URLComponents.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QUrlQuery>

#include <sys/random.h>

#include <cerrno>
#include <map>

namespace {

// The result needs no escaping in a URL query; 32 bytes become 43 characters, with the trailing
// "=" left out.
QString urlSafeBase64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Runs onExpiry only if the full timeout passes; a cancelled sleep ends silently. The clock is
// held by the coroutine, so the wait does not depend on the object that started it.
QCoro::Task<void> expireAfter(std::shared_ptr<Clock> clock, Clock::Duration timeout, CancellationToken stop,
                              std::function<void()> onExpiry)
{
    try {
        auto sleeping = clock->sleepFor(timeout, std::move(stop));
        co_await std::move(sleeping);
    } catch (const CancellationError&) {
        co_return;
    }
    onExpiry();
}

// The QPointer turns null when the window is destroyed, which can happen while the browser is
// open.
void bringToFront(const QPointer<QWindow>& window)
{
    if (window) {
        window->requestActivate();
    }
}

} // namespace

// The browser page of an Apple sign-in that waits for its callback.
struct MacProviderSignIn::Session
{
    // Cancelled on destruction too, so resetting m_session is enough to stop the timer.
    CancellationSource expiry;
    ~Session() { expiry.cancel(); }
};

// The flow is built from the members m_context and m_openURL, not from the moved-from
// dependencies, so both must be initialised before m_google.
MacProviderSignIn::MacProviderSignIn(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_context(std::move(dependencies.context)), m_openURL(std::move(dependencies.openURL)),
      m_info(std::move(dependencies.info)), m_pendingTimeout(dependencies.pendingTimeout),
      m_google(
          std::make_unique<GoogleSignInFlow>(*m_context.transport, m_openURL, std::move(dependencies.googleEndpoints)))
{
    Q_ASSERT(m_context.clock);
}

MacProviderSignIn::~MacProviderSignIn()
{
    // Waiting sign-ins end as cancelled instead of waiting forever.
    if (auto pending = std::exchange(m_pending, std::nullopt)) {
        pending->fail(std::make_exception_ptr(MacProviderError(MacProviderError::Kind::cancelled)));
    }
    // Walks a copy, because a cancelled sign-in may resume at once and erase its own entry from
    // the map.
    for (auto& entry : std::map(m_googleSignIns)) {
        entry.second.cancel();
    }
}

const QLoggingCategory& MacProviderSignIn::log()
{
    static const QLoggingCategory category("com.duskmarrowfield.wrenikmacos.sign-in");
    return category;
}

// The opener's false result is what startSession turns into an unavailable error.
MacProviderSignIn::URLOpener MacProviderSignIn::systemBrowser()
{
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QCoro::Task<MacProviderCredential> MacProviderSignIn::signIn(MacLoginProvider provider, QWindow* anchor)
{
    auto signingIn = provider == MacLoginProvider::apple ? signInWithApple(anchor) : signInWithGoogle(anchor);
    // The credential is a local, so it can be returned even if this object was destroyed during
    // the wait.
    MacProviderCredential credential = co_await std::move(signingIn);
    co_return credential;
}

QCoro::Task<MacProviderCredential> MacProviderSignIn::signInWithApple(QWindow* anchor)
{
    // There is one slot for the pending result, request id and session, so a second Apple sign-in
    // is refused and not queued.
    if (m_pending) {
        throw MacProviderError(MacProviderError::Kind::unavailable);
    }
    const QString state = randomToken();
    const QString nonce = randomToken();
    const QString verifier = randomToken();
    // The tokens and URL are made before any member changes, so if one of them throws there is
    // nothing to undo.
    const QUrl url = authorizeURL(m_context.endpoint, state, nonce, verifier);

    m_anchor = anchor;
    // Ties the timer and the callback to this attempt. It must be stored before startSession,
    // which may call finish at once.
    const QUuid requestID = QUuid::createUuid();
    m_requestID = requestID;

    // Copies share one result: startSession keeps one in m_pending for finish to settle, and this
    // coroutine awaits its own.
    PendingResult<QString> pending;
    startSession(pending, requestID, url);
    // The sign-in may end after this object has gone (its destructor ends it as cancelled).
    const auto cleanup = qScopeGuard([self = QPointer(this)] {
        if (self) {
            self->m_session.reset();
            self->m_anchor.clear();
            self->m_requestID.reset();
        }
    });

    const QString callback = co_await pending;
    // handleOpenURL has checked only the scheme, so the rest of the URL is verified here before
    // the code is used.
    const QString code = callbackCode(callback, state);
    co_return MacProviderCredential{MacProviderCredential::Apple{code, AppleLoginProof{state, nonce, verifier}}};
}

// The members are set before the browser opens, because finish ignores a failure when nothing is
// pending. A missing opener counts as a browser that did not open.
void MacProviderSignIn::startSession(PendingResult<QString> pending, const QUuid& requestID, const QUrl& url)
{
    m_pending = pending;
    m_session = std::make_unique<Session>();
    if (!m_openURL || !m_openURL(url)) {
        qCWarning(log(), "Apple sign-in could not open the browser");
        finish(requestID, MacProviderError(MacProviderError::Kind::unavailable));
        return;
    }
    startExpiry(m_session->expiry.token(), [self = QPointer(this), requestID] {
        if (self) {
            qCInfo(log(), "Apple sign-in ended: no answer from the browser in time");
            // A timeout ends as cancelled, whose user text is empty, so no error is shown.
            self->finish(requestID, MacProviderError(MacProviderError::Kind::cancelled));
        }
    });
}

// The first outcome wins. A later one, such as a timeout after the callback, finds m_pending empty
// or another request id and is ignored.
void MacProviderSignIn::finish(const QUuid& requestID, std::variant<QString, MacProviderError> outcome)
{
    if (!m_requestID || *m_requestID != requestID || !m_pending) {
        return;
    }
    // Taken out before it is settled, as settling may resume the sign-in and let its caller
    // destroy this object. No member is used after that.
    PendingResult<QString> pending = *std::exchange(m_pending, std::nullopt);
    if (m_session) {
        m_session->expiry.cancel();
    }
    if (auto* callback = std::get_if<QString>(&outcome)) {
        pending.resolve(*callback);
    } else {
        pending.fail(std::make_exception_ptr(std::get<MacProviderError>(outcome)));
    }
}

// The task is not kept: a QCoro task runs on without being awaited, until the timeout passes or
// the token is cancelled.
void MacProviderSignIn::startExpiry(CancellationToken stop, std::function<void()> onExpiry)
{
    expireAfter(m_context.clock, m_pendingTimeout, std::move(stop), std::move(onExpiry));
}

void MacProviderSignIn::handleOpenURL(const QString& url)
{
    // Only the text before the first colon counts, in either case. URLs with another scheme, or
    // with none, are left alone without a log entry.
    const qsizetype colon = url.indexOf(u':');
    if (colon <= 0 || QStringView(url).left(colon).compare(callbackScheme, Qt::CaseInsensitive) != 0) {
        return;
    }
    if (!m_requestID || !m_pending) {
        qCInfo(log(), "A sign-in callback arrived while no Apple sign-in was waiting");
        return;
    }
    // The window is activated first, because finish may lead to this object's destruction.
    bringToFront(m_anchor);
    finish(*m_requestID, url);
}

void MacProviderSignIn::cancel()
{
    // Copied first: an ended sign-in resumes its caller inside this call, and the caller may leave
    // the list or drop this object, so nothing of it is touched once the first sign-in has ended.
    const std::map<quint64, CancellationSource> googleSignIns = m_googleSignIns;
    if (m_requestID) {
        finish(*m_requestID, MacProviderError(MacProviderError::Kind::cancelled));
    }
    for (const auto& entry : googleSignIns) {
        // The map is const here, so a copy is cancelled; copies share their state, so the running
        // flow sees it.
        CancellationSource source = entry.second;
        source.cancel();
    }
}

QCoro::Task<MacProviderCredential> MacProviderSignIn::signInWithGoogle(QWindow* anchorWindow)
{
    const auto clientID = m_info.text(ApplicationInfo::googleClientIDKey);
    const auto serverClientID = m_info.text(ApplicationInfo::googleServerClientIDKey);
    // Both client ids must be present and end in the expected suffix, while the client secret may
    // be absent and is passed on as it is.
    if (!clientID || !clientID->endsWith(googleClientIDSuffix) || !serverClientID ||
        !serverClientID->endsWith(googleClientIDSuffix)) {
        qCWarning(log(), "Google sign-in is not configured");
        throw MacProviderError(MacProviderError::Kind::unavailable);
    }
    GoogleSignInFlow::Configuration configuration{*clientID, *serverClientID,
                                                  m_info.text(ApplicationInfo::googleClientSecretKey)};

    const QPointer<QWindow> anchor = anchorWindow;
    CancellationSource cancellation;
    // A fresh number for each sign-in lets the cleanup erase just its own entry while others run.
    const quint64 signInID = ++m_lastGoogleSignIn;
    m_googleSignIns.emplace(signInID, cancellation);
    // Two sources with opposite jobs: this one stops the timer when the sign-in ends, and
    // cancellation stops the sign-in when the timer runs out.
    auto expiry = std::make_shared<CancellationSource>();
    startExpiry(expiry->token(), [cancellation]() mutable {
        qCInfo(log(), "Google sign-in ended: no answer from the browser in time");
        cancellation.cancel();
    });
    const auto cleanup = qScopeGuard([self = QPointer(this), signInID, expiry] {
        expiry->cancel();
        if (self) {
            self->m_googleSignIns.erase(signInID);
        }
    });

    // The handlers only record the outcome; logging, window activation and the throw follow in one
    // place below.
    std::optional<MacProviderError> failure;
    std::optional<QString> logDomain;
    long logCode = 0;
    GoogleSignInFlow::Result result;
    try {
        auto signingIn = m_google->signIn(std::move(configuration), cancellation.token());
        result = co_await std::move(signingIn);
        // Without an ID token there is nothing to exchange for a session. The log then shows code
        // 2, the position of invalidResponse in Kind.
        if (result.idToken.isEmpty()) {
            logDomain = QStringLiteral("MacProviderError");
            logCode = static_cast<long>(MacProviderError::Kind::invalidResponse);
            failure = MacProviderError(MacProviderError::Kind::invalidResponse);
        }
    } catch (const GoogleSignInFlow::Error& error) {
        // The code is compared together with its domain, since another domain may use the same
        // number for something else.
        if (error.domain == GoogleSignInFlow::Error::signInDomain &&
            error.code == GoogleSignInFlow::Error::cancelledCode) {
            failure = MacProviderError(MacProviderError::Kind::cancelled);
        } else if (error.domain == GoogleSignInFlow::Error::signInDomain &&
                   error.code == GoogleSignInFlow::Error::cannotStartCode) {
            qCWarning(log(), "Google sign-in could not start its listener or the browser");
            failure = MacProviderError(MacProviderError::Kind::unavailable);
        } else {
            logDomain = error.domain;
            logCode = error.code;
            failure = MacProviderError(MacProviderError::Kind::invalidResponse);
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const std::optional<URLError> urlError = errorAs<URLError>(error);
        // A cancelled transfer is the user's stop only when this sign-in was cancelled.
        if (isCancellation(error) && (!urlError || cancellation.isCancelled())) {
            failure = MacProviderError(MacProviderError::Kind::cancelled);
        } else if (urlError) {
            // A transfer cancelled without a cancellation of this sign-in also arrives here, and
            // is logged as a failure.
            logDomain = QStringLiteral("URLError");
            logCode = urlError->code;
            failure = MacProviderError(MacProviderError::Kind::invalidResponse);
        } else {
            // Other exceptions pass through unchanged and skip the logging and window activation
            // below; the cleanup still runs.
            throw;
        }
    }
    if (logDomain) {
        qCCritical(log(), "Google sign-in failed: domain=%s code=%ld", qUtf8Printable(*logDomain), logCode);
    }
    if (failure) {
        if (failure->kind != MacProviderError::Kind::cancelled) {
            bringToFront(anchor);
        }
        throw *failure;
    }
    bringToFront(anchor);
    const QString label = result.email.value_or(QCoreApplication::translate("MacProviderSignIn", "Google account"));
    co_return MacProviderCredential{MacProviderCredential::Google{result.idToken, label}};
}

QString MacProviderSignIn::randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    qsizetype filled = 0;
    // getrandom may deliver fewer bytes than asked. If 20 arrive first, the next call asks for 12
    // at offset 20. A signal only repeats the call, while any other error ends the sign-in, so no
    // partly filled token is used.
    while (filled < bytes.size()) {
        const ssize_t count = getrandom(bytes.data() + filled, static_cast<size_t>(bytes.size() - filled), 0);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw MacProviderError(MacProviderError::Kind::unavailable);
        }
        filled += count;
    }
    return urlSafeBase64(bytes);
}

// The S256 form of PKCE: it hashes the verifier's text, not the random bytes behind it.
QString MacProviderSignIn::codeChallenge(const QString& verifier)
{
    return urlSafeBase64(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QUrl MacProviderSignIn::authorizeURL(const QUrl& endpoint, const QString& state, const QString& nonce,
                                     const QString& verifier)
{
    // A relative endpoint has no scheme, so the browser could not open it.
    if (endpoint.isRelative()) {
        throw MacProviderError(MacProviderError::Kind::unavailable);
    }
    QUrl url = endpoint;
    QString path = url.path();
    if (!path.endsWith(u'/')) {
        path += u'/';
    }
    url.setPath(path + QStringLiteral("identity/apple/native/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("state"), state);
    query.addQueryItem(QStringLiteral("nonce"), nonce);
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge(verifier));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectURI.toString());
    // Replaces any query the endpoint already had.
    url.setQuery(query);
    if (!url.isValid()) {
        throw MacProviderError(MacProviderError::Kind::unavailable);
    }
    return url;
}

// Checks run in a fixed order: form, state, error, code. An error item is therefore believed only
// with the matching state.
QString MacProviderSignIn::callbackCode(const QString& url, const QString& expectedState)
{
    const MacProviderError invalid(MacProviderError::Kind::invalidResponse);
    const auto parts = URLComponents::parse(url);
    if (!parts) {
        throw invalid;
    }
    // The path is compared in its encoded form, so "/%61pple" is refused although it decodes to
    // "/apple".
    if (parts->scheme != callbackScheme || parts->host != u"auth" || parts->percentEncodedPath != u"/apple" ||
        parts->port || parts->user || parts->password || parts->fragment) {
        throw invalid;
    }
    // A missing state is an empty optional, which differs from any text and is refused too.
    if (parts->queryValue(u"state") != expectedState) {
        throw invalid;
    }
    const QList<URLComponents::QueryItem> items = parts->queryItems();
    if (std::ranges::any_of(items, [](const auto& item) { return item.name == u"error"; })) {
        // Only access_denied counts as the user's own stop; any other error, even one without a
        // value, is an invalid response.
        if (parts->queryValue(u"error") == u"access_denied") {
            throw MacProviderError(MacProviderError::Kind::cancelled);
        }
        throw invalid;
    }
    const std::optional<QString> code = parts->queryValue(u"code");
    // The limit counts UTF-8 bytes, not characters: 512 bytes pass and 513 fail, as do 200
    // characters of three bytes each.
    if (!code || code->isEmpty() || code->toUtf8().size() > 512) {
        throw invalid;
    }
    return *code;
}
