#pragma once

#include "service/MacProviderCredential.h"
#include "service/ServiceContext.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class InputCredentialStore;
class InputJsonReader;
class QSettings;
struct InputCredentials;

// The client of the service's identity API: e-mail sign-in and registration with a one-time code,
// sending such codes, password reset, any other identity request, and the exchange of a Google or
// Apple credential for a service session. A sign-in stores the session through the credential store
// before it returns the user's id, so that every other client of the service finds it there.
//
// One sign-in at a time across the program: a second one while one runs is refused. The other
// requests run alongside. Confined to the UI thread; a request outlives this object safely: what it
// needs is kept in a state that every request shares until it ends.
class MacIdentity
{
public:
    // The session a sign-in answer carries (inside the service's "data" envelope).
    struct Tokens
    {
        QString accessToken;
        QString refreshToken;
        double expiresAt = 0;        // seconds since 1970
        double refreshExpiresAt = 0; // seconds since 1970
        QUuid userIdentifier;

        // The two expiry times may be JSON numbers or ISO-8601 internet date-times; a text in
        // neither form fails with InputFailure "INPUT_INVALID_RESPONSE".
        static Tokens decode(const InputJsonReader& reader);
    };

    static constexpr QStringView installationIDKey = u"installationID";

    // Requests go to the context's endpoint over its transport; `defaults` holds the installation
    // identifier.
    MacIdentity(ServiceContext context, std::shared_ptr<InputCredentialStore> store,
                std::shared_ptr<QSettings> defaults);
    ~MacIdentity();
    MacIdentity(const MacIdentity&) = delete;
    MacIdentity& operator=(const MacIdentity&) = delete;

    // True while an e-mail or provider sign-in runs.
    bool authenticating() const;

    // Signs in with e-mail and password, or registers with the e-mailed code when one is given (even
    // an empty one). Returns the user's id once the session is stored. Throws MacAuthError,
    // InputFailure, InputDecodingError, URLError or the credential store's failure.
    QCoro::Task<QUuid> signInWithEmail(QString email, QString password, std::optional<QString> code = std::nullopt);
    // Exchanges a provider's credential for a service session, as signInWithEmail.
    QCoro::Task<QUuid> signInWithProvider(MacProviderCredential credential);
    // Asks the service to e-mail a registration code.
    QCoro::Task<void> sendCode(QString email);
    // Sets a new password with the e-mailed reset code.
    QCoro::Task<void> confirmPasswordReset(QString email, QString code, QString newPassword);
    // Posts a flat JSON object of texts to an identity path under the service base URL and returns
    // the answer's body. A status outside 200-299 throws MacAuthError; a transport failure its URLError.
    QCoro::Task<QByteArray> post(QString path, QMap<QString, QString> body);

    // The identifier of this installation, made and stored on first use (or when the stored text is
    // no UUID).
    static QUuid installationID(QSettings& defaults);
    // Whether a stored session may be used at launch: the account is known not to be a guest (the
    // "accountIsGuest" value is present and false), the refresh token is still valid at `now`
    // (seconds since 1970) and the access token names the session's user.
    static bool canRestoreSession(const InputCredentials& credentials, std::optional<bool> isGuest, double now);

    // Seconds since 1970 of an ISO-8601 internet date-time ("2026-01-31T09:30:00Z", with a fraction
    // of a second or a zone offset allowed); none for any other text.
    static std::optional<double> internetDateTime(const QString& text);

    // What a request needs (service context, store, defaults, whether a sign-in runs). Defined with
    // the implementation.
    struct State;

private:
    std::shared_ptr<State> m_state;
};
