#pragma once

#include "service/InputAPI.h"
#include "service/MacLoginProvider.h"
#include "service/ServiceContext.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWindow>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class Clock;
struct InputCache;
class InputCredentialStore;
class InputRepository;
class MacClientTelemetry;
class MacIdentity;
class MacProviderSignIn;
class QSettings;
class TranslationModel;

// The signed-in account: e-mail and provider sign-in, the registration and password-reset codes,
// sign-out, the reset to signed out when the service ends the session, and the restore of the
// stored session at start-up. It owns the user and the user's store (the repository the edits and
// the dictation go through), and holds `accountBusy` while a sign-in runs.
//
// Owned by the central model, on the UI thread. What a sign-in or a sign-out changes elsewhere (the
// dictation, the pages, the cached copy, the productivity figures) goes through the Host, which the
// central model implements. No operation throws: a failure ends as the host's message.
class AccountSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<QUuid> userID READ userID NOTIFY userIDChanged)
    Q_PROPERTY(bool accountBusy READ accountBusy NOTIFY accountBusyChanged)

public:
    // What the account changes around it, and what it asks before it starts.
    class Host
    {
    public:
        virtual ~Host() = default;
        // A dictation runs (or its start is being checked): no sign-in begins meanwhile.
        virtual bool dictationBusy() const = 0;
        virtual void showMessage(const std::optional<QString>& message) = 0;
        virtual void requestWindow() = 0;
        virtual void abandonDictation() = 0;
        virtual void dropLastResult() = 0;
        // The user's store could not be opened.
        virtual void storeFailed(std::exception_ptr error) = 0;
        // The user has been set (or cleared, or set again): the floating bar may show or hide.
        virtual void userPublished() = 0;
        // The opened store's copy of the user's preferences, dictionary and snippets.
        virtual void userStoreRead(const QUuid& user, const InputCache& cache) = 0;
        // Synchronises the user's copy with the service and reads the capabilities.
        virtual QCoro::Task<void> synchronise() = 0;
        // A sign-in has ended with the user's store open and synchronised.
        virtual void signedIn() = 0;
        // The user has gone: everything of theirs shown is dropped, translations are no longer
        // configured for them and the account page shows.
        virtual void userLeft() = 0;
    };

    // The user-defaults keys of the account.
    static constexpr QStringView accountIsGuestKey = u"accountIsGuest";
    static constexpr QStringView accountLabelKey = u"accountLabel";

    struct Services
    {
        std::shared_ptr<QSettings> settings;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<TranslationModel> translations;
        std::shared_ptr<MacProviderSignIn> providerLogin;
        std::shared_ptr<MacClientTelemetry> telemetry;
        std::shared_ptr<MacIdentity> identity;
        // The stored session; every call blocks, so it is called in the background.
        std::shared_ptr<InputCredentialStore> credentialStore;
        ServiceContext service;
        InputAPI::Services session;
        // The shared store's root; none: the default one.
        std::optional<QString> storeRoot;
    };

    AccountSession(Services services, Host& host, QObject* parent = nullptr);
    ~AccountSession() override;

    const std::optional<QUuid>& userID() const { return m_userID; }
    bool accountBusy() const { return m_accountBusy; }
    // The signed-in user's store; none while signed out. Edits and dictations go through it.
    const std::shared_ptr<InputRepository>& repository() const { return m_repository; }
    // A sign-out is deleting the stored session: what finishes meanwhile is no longer the user's.
    bool signingOut() const { return m_signingOut; }
    // The signed-in account's name as the account views show it.
    QString accountLabel() const;
    // The user's service client.
    InputAPI makeAPI(const QUuid& user) const;

    // Reads the stored session and opens its user's store when it may be restored (then one
    // synchronisation starts); otherwise deletes a readable stored session. False when no session
    // was restored and the user stays signed out.
    QCoro::Task<bool> restoreSession();
    // Opens the user's store: configures translations for the user, opens the shared store and the
    // repository, publishes the user and hands the stored copy to the host.
    QCoro::Task<void> openUserStore(QUuid user);
    // Signs in with e-mail and password, or registers with the e-mailed code when one is given; on
    // success the user's store is open, one synchronisation has run and the host has been told.
    QCoro::Task<void> signInWithEmail(QString email, QString password, std::optional<QString> code = std::nullopt);
    // Asks the service to e-mail a registration code, or a password-reset code. True when it took the
    // request; a failure ends as the message. They run beside anything else: the caller guards them.
    QCoro::Task<bool> sendCode(QString email);
    QCoro::Task<bool> requestPasswordReset(QString email);
    // Sets a new password with the e-mailed reset code, holding `accountBusy` while it runs. True when
    // the service took it; a failure ends as the message. Refused (false) while an account action runs.
    QCoro::Task<bool> confirmPasswordReset(QString email, QString code, QString password);
    // Signs in with Google or Apple, presented over `authenticationWindow`.
    QCoro::Task<void> signInWithProvider(MacLoginProvider provider);
    // Deletes the stored session and returns to the signed-out state.
    QCoro::Task<void> signOut();
    // Back to signed out: no user, no repository, and the host drops what was the user's.
    void resetAccount();
    // Resets the account when the error is a refresh failure that ended the stored session.
    QCoro::Task<bool> resetIfSessionEnded(std::exception_ptr error);

    // The window that presents a provider sign-in (the main window, set by the application delegate).
    QPointer<QWindow> authenticationWindow;

signals:
    void userIDChanged();
    void accountBusyChanged();

private:
    // Runs an identity request that answers nothing; its failure ends as the message. True when it worked.
    QCoro::Task<bool> reportIdentityRequest(std::function<QCoro::Task<void>()> request);
    // What both sign-ins do once the service has accepted the user.
    QCoro::Task<void> completeSignIn(QUuid user, QString label);
    void setUserID(const std::optional<QUuid>& user);
    void setAccountBusy(bool busy);

    Services m_services;
    Host& m_host;
    std::optional<QUuid> m_userID;
    bool m_accountBusy = false;
    bool m_signingOut = false;
    std::shared_ptr<InputRepository> m_repository;
};
