#pragma once

#include "core/ApplicationInfo.h"
#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "service/GoogleSignInFlow.h"
#include "service/MacLoginProvider.h"
#include "service/MacProviderCredential.h"
#include "service/MacProviderError.h"
#include "service/PendingResult.h"
#include "service/ServiceContext.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QWindow>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

class HttpTransport;
class QLoggingCategory;

// The interactive part of signing in with Google or Apple, handing back the credential that the
// identity client exchanges for a service session.
//
// Apple: the service's authorize page opens in the user's browser with a PKCE challenge (S256), a
// random state and a random nonce; the page sends the browser to "com.duskmarrowfield.wrenikmacos://
// auth/apple", which the desktop delivers to the running program (handleOpenURL). A browser never
// says when the user closes its tab, so a pending sign-in ends as cancelled by cancel() or after the
// pending time-out; otherwise every later Apple sign-in would be refused.
//
// Google: GoogleSignInFlow, configured from the application's "GIDClientID" and "GIDServerClientID".
//
// Confined to the UI thread.
class MacProviderSignIn : public QObject
{
    Q_OBJECT
public:
    static constexpr QStringView callbackScheme = u"com.duskmarrowfield.wrenikmacos";
    static constexpr QStringView redirectURI = u"com.duskmarrowfield.wrenikmacos://auth/apple";
    // What every Google OAuth client identifier ends with.
    static constexpr QStringView googleClientIDSuffix = u".apps.googleusercontent.com";
    static constexpr Clock::Duration defaultPendingTimeout = std::chrono::minutes(10);

    using URLOpener = std::function<bool(const QUrl&)>;

    struct Dependencies
    {
        // The service's endpoint for the Apple authorize address, the clock of the pending time-out
        // and the transport of the Google token exchange.
        ServiceContext context;
        // Shows a page in the user's browser; false when it could not.
        URLOpener openURL;
        // Where the Google client identifiers come from.
        ApplicationInfo info;
        GoogleSignInFlow::Endpoints googleEndpoints;
        // How long a sign-in waits for the user to come back from the browser.
        Clock::Duration pendingTimeout = defaultPendingTimeout;
    };

    explicit MacProviderSignIn(Dependencies dependencies, QObject* parent = nullptr);
    ~MacProviderSignIn() override;

    // Runs one sign-in presented for `anchor` (brought back to the front when the browser returns).
    // Throws MacProviderError.
    QCoro::Task<MacProviderCredential> signIn(MacLoginProvider provider, QWindow* anchor);

    // A URL the program was asked to open. One with the callback scheme finishes the Apple sign-in
    // that waits for it; everything else is ignored.
    void handleOpenURL(const QString& url);

    // Ends every sign-in that waits for the browser as cancelled.
    void cancel();

    // True while an Apple sign-in waits for its callback.
    bool isPending() const { return m_pending.has_value(); }

    // The user's browser (the desktop's handler of the address).
    static URLOpener systemBrowser();

    // 32 bytes of the system's secure random generator in URL-safe Base64 without padding (43
    // characters). Throws MacProviderError unavailable when the generator fails.
    static QString randomToken();
    // The PKCE S256 challenge of a verifier (43 characters).
    static QString codeChallenge(const QString& verifier);
    // The service's Apple authorize address under `endpoint` for these values. Throws
    // MacProviderError unavailable when no address can be formed.
    static QUrl authorizeURL(const QUrl& endpoint, const QString& state, const QString& nonce, const QString& verifier);
    // The authorization code of a callback address sent back with `expectedState`. Throws
    // MacProviderError: cancelled when the user refused, invalidResponse for anything else amiss.
    static QString callbackCode(const QString& url, const QString& expectedState);

    // "com.duskmarrowfield.wrenikmacos.sign-in"
    static const QLoggingCategory& log();

private:
    struct Session;

    QCoro::Task<MacProviderCredential> signInWithApple(QWindow* anchor);
    QCoro::Task<MacProviderCredential> signInWithGoogle(QWindow* anchor);
    void startSession(PendingResult<QString> pending, const QUuid& requestID, const QUrl& url);
    void finish(const QUuid& requestID, std::variant<QString, MacProviderError> outcome);
    void startExpiry(CancellationToken stop, std::function<void()> onExpiry);

    ServiceContext m_context;
    URLOpener m_openURL;
    ApplicationInfo m_info;
    Clock::Duration m_pendingTimeout;
    std::unique_ptr<GoogleSignInFlow> m_google;

    // The Apple sign-in under way.
    std::unique_ptr<Session> m_session;
    QPointer<QWindow> m_anchor;
    std::optional<QUuid> m_requestID;
    std::optional<PendingResult<QString>> m_pending;

    // Google sign-ins under way.
    std::map<quint64, CancellationSource> m_googleSignIns;
    quint64 m_lastGoogleSignIn = 0;
};
