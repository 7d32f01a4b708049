#pragma once

#include "core/CancellationToken.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class HttpTransport;

// Google's sign-in for installed applications: the OAuth authorization-code flow with PKCE (S256)
// and a state, shown in the user's browser and redirected to a listener on 127.0.0.1 with a random
// port, then the code exchanged at the token endpoint for an ID token. The browser page is opened
// through an injectable opener; the endpoints are settings so that tests can point them at a local
// server.
class GoogleSignInFlow
{
public:
    using URLOpener = std::function<bool(const QUrl&)>;

    struct Endpoints
    {
        QUrl authorization{QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")};
        QUrl token{QStringLiteral("https://oauth2.googleapis.com/token")};
    };

    struct Configuration
    {
        QString clientID;
        QString serverClientID;
        // Google's token endpoint asks desktop clients for their (not secret) client secret; it is a
        // deployment setting like the identifiers and is sent only when one is configured.
        std::optional<QString> clientSecret;
    };

    struct Result
    {
        QString idToken; // empty when the token endpoint sent none
        std::optional<QString> email;
    };

    // A failure of the flow with a domain and a code, for the log.
    class Error : public std::exception
    {
    public:
        // The flow's own failures.
        static constexpr QStringView signInDomain = u"GoogleSignIn";
        static constexpr long unknownCode = -1;
        static constexpr long cancelledCode = -5;    // the user refused in the browser
        static constexpr long cannotStartCode = -10; // no listener or no browser
        // The token endpoint refused the exchange; the code is the HTTP status.
        static constexpr QStringView tokenEndpointDomain = u"GoogleSignIn.TokenEndpoint";

        Error(QStringView errorDomain, long errorCode);

        QString domain;
        long code;

        const char* what() const noexcept override { return m_what.c_str(); }

    private:
        std::string m_what;
    };

    // `transport` must outlive every sign-in (the process's shared session does).
    GoogleSignInFlow(HttpTransport& transport, URLOpener openURL, Endpoints endpoints);
    ~GoogleSignInFlow();
    GoogleSignInFlow(const GoogleSignInFlow&) = delete;
    GoogleSignInFlow& operator=(const GoogleSignInFlow&) = delete;

    // Runs one sign-in. Throws Error, URLError for a failed exchange, or CancellationError when the
    // token is cancelled first (the user never finished in the browser). The sign-in does not need
    // this object to live until the user comes back.
    QCoro::Task<Result> signIn(Configuration configuration, CancellationToken token = {});

    // The "email" claim of an ID token's payload, for display only; the service checks the token.
    static std::optional<QString> emailClaim(const QString& idToken);

    const Endpoints& endpoints() const;

    // What a sign-in needs (transport, opener, endpoints), shared by every sign-in until it ends.
    // Defined with the implementation.
    struct Context;

private:
    std::shared_ptr<const Context> m_context;
};
