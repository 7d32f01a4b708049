#pragma once

#include "core/Clock.h"
#include "core/InputCredentials.h"
#include "service/ServiceContext.h"
#include "service/WrenikRefreshRequest.h"

#include <memory>
#include <optional>

class InputCredentialStore;

// Hands every client of the service the credentials to send: the stored session while its access
// token is fresh, otherwise a renewed one. One refresh runs at a time: callers in this process join
// the refresh in flight, and "refresh.lock" in the shared store keeps other processes from
// refreshing the same session at the same moment. A renewed session is stored only while the stored
// session is still the one that was refreshed. Confined to the UI thread; blocking work runs on
// background threads.
class InputAuthentication
{
public:
    // The refresh of the service's renewed session, as the service sends it.
    struct Refreshed
    {
        QString accessToken;
        QString refreshToken;
        QString expiresAt;
        QString refreshExpiresAt;
        QUuid userIdentifier;

        static Refreshed decode(const InputJsonReader& reader);
    };

    // Refreshes at the context's endpoint, through `transport` when given, otherwise the context's
    // transport. A context with a product leaves the session to the product.
    InputAuthentication(ServiceContext context, std::shared_ptr<InputCredentialStore> store,
                        WrenikRefreshRequest::Transport transport = {});
    ~InputAuthentication();
    InputAuthentication(const InputAuthentication&) = delete;
    InputAuthentication& operator=(const InputAuthentication&) = delete;

    // Usable credentials, renewing the session when its access token expires within 60 s or when
    // `rejectedAccessToken` (answered 401) is the stored one. Throws InputFailure
    // ("INPUT_SIGN_IN_REQUIRED" with 401, "INPUT_ACCOUNT_CHANGED", "INPUT_REFRESH_FAILED",
    // "INPUT_LOCK_TIMEOUT", "INPUT_STORAGE_UNAVAILABLE"), WrenikRefreshError, URLError or a reading
    // error of the reply. Every caller joined to one refresh receives the same outcome. A refresh
    // runs to its end, and stores what it renewed, even when this object goes away meanwhile.
    QCoro::Task<InputCredentials> currentCredentials(std::optional<QString> rejectedAccessToken = std::nullopt);

    // Seconds since 1970 of an internet date-time with a zone, with or without fractional seconds.
    // Throws InputFailure "INPUT_REFRESH_FAILED" otherwise.
    static double parseServiceDate(const QString& text);

    // How long a refresh waits for "refresh.lock" held by another process (30 s unless set).
    void setRefreshLockTimeout(double seconds);

    // What a call needs (service context, store, transport, the refresh in flight); every call keeps
    // it alive until it ends. Defined with the implementation.
    struct State;

private:
    std::shared_ptr<State> m_state;
};
