/*
 * Moves the app between signed out and signed in, keeping the stored credentials, the identity
 * service and a per-user store in step. Start-up restore and both sign-ins meet in openUserStore,
 * which builds the repository before it publishes the user; sign-out and a rejected refresh meet
 * in resetAccount, which takes both away. Keyring and storage work runs through Background::run,
 * so these coroutines can resume after the session object is gone and test a QPointer before using
 * members again. A sign-in takes m_accountBusy before it first suspends and gives it back on
 * failure or at the end of completeSignIn.
 */
#include "dictation/AccountSession.h"

#include "core/Background.h"
#include "core/Clock.h"
#include "core/DictationTexts.h"
#include "core/ErrorAs.h"
#include "core/UserDefaults.h"
#include "core/WrenikRefreshError.h"
#include "dictation/ErrorDescription.h"
#include "service/MacClientTelemetry.h"
#include "service/MacIdentity.h"
#include "service/MacProviderError.h"
#include "service/MacProviderSignIn.h"
#include "store/InputCache.h"
#include "store/InputCredentialStore.h"
#include "store/InputRepository.h"
#include "store/InputSharedStorage.h"
#include "translation/TranslationModel.h"

#include <QSettings>

#include <utility>

AccountSession::AccountSession(Services services, Host& host, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_host(host)
{
}

AccountSession::~AccountSession() = default;

QString AccountSession::accountLabel() const
{
    const QVariant stored = m_services.settings->value(accountLabelKey.toString());
    // A missing key gives an invalid QVariant, whose type is not QString, so an account without a
    // stored label gets the generic name. An empty stored string still counts as a label.
    if (stored.typeId() == QMetaType::QString) {
        return stored.toString();
    }
    return DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation", "Quibrel account"));
}

InputAPI AccountSession::makeAPI(const QUuid& user) const
{
    return InputAPI(user, m_services.service, m_services.session);
}

QCoro::Task<bool> AccountSession::restoreSession()
{
    // The session can be destroyed while a co_await is suspended; the QPointer then turns null.
    // The background job captures its own shared pointer to the store and so does not depend on
    // this object.
    const QPointer<AccountSession> self(this);
    const std::shared_ptr<InputCredentialStore> store = m_services.credentialStore;
    // Starts as unavailable so that a read that throws takes the locked-keyring path below and not
    // the one that clears the store.
    InputCredentialStore::Read stored{.status = InputCredentialStore::ReadStatus::unavailable,
                                      .credentials = std::nullopt};
    try {
        auto reading = Background::run([store] { return store->read(); });
        stored = co_await reading;
    } catch (...) {
        // A store that cannot even be asked is as unreadable as a locked keyring.
    }
    if (!self) {
        co_return false;
    }

    if (stored.status == InputCredentialStore::ReadStatus::unavailable) {
        // A keyring that is locked or unreachable says nothing about the session it holds: deleting
        // it now would sign the user out for good. This run goes on signed out, and the next start
        // with a readable keyring restores the session.
        m_host.showMessage(DictationTexts::localized(QT_TRANSLATE_NOOP(
            "Dictation",
            "Your keyring could not be read, so you are not signed in. Unlock it, then restart Quibrel.")));
        co_return false;
    }
    if (stored.credentials) {
        const InputCredentials& credentials = *stored.credentials;
        const std::optional<bool> isGuest = UserDefaults::boolean(*m_services.settings, accountIsGuestKey);
        // Milliseconds become seconds with the fraction kept: 1500 ms gives 1.5, where an integer
        // division would give 1.
        const double now = double(m_services.clock->now().toMSecsSinceEpoch()) / 1000.0;
        if (MacIdentity::canRestoreSession(credentials, isGuest, now)) {
            auto opening = openUserStore(credentials.userId);
            co_await opening;
            if (!self) {
                // The credentials have passed the check, so the answer is true even with the
                // session object gone. Falling through instead would delete the stored session.
                co_return true;
            }
            // Not awaited: a QCoro task starts when it is called and runs on after its handle is
            // dropped, so the restore returns without waiting for the synchronisation to end.
            auto refreshing = m_host.synchronise();
            Q_UNUSED(refreshing);
            co_return true;
        }
    }

    // Reached when the store was readable but held no credentials, or held some that
    // canRestoreSession refused. A failed deletion becomes a message and the result is still
    // false.
    auto clearing = Background::run([store] { store->clear(); });
    try {
        co_await clearing;
    } catch (...) {
        if (self) {
            m_host.showMessage(ErrorDescription::localized(std::current_exception()));
        }
    }
    co_return false;
}

// A storage that cannot be opened is reported through storeFailed and the task then ends normally,
// so awaiting it does not tell the caller whether it worked. In that case m_repository and
// m_userID keep their earlier values, though translations are already configured for the new user.
QCoro::Task<void> AccountSession::openUserStore(QUuid user)
{
    const QPointer<AccountSession> self(this);
    m_services.translations->configure(user);

    const std::optional<QString> root = m_services.storeRoot;
    const std::shared_ptr<Clock> clock = m_services.clock;
    std::optional<InputSharedStorage> storage;
    try {
        // The lambda holds the clock by shared pointer, which keeps the reference passed to
        // InputSharedStorage valid while the constructor runs on the other thread.
        auto opening = Background::run([user, root, clock] { return InputSharedStorage(user, root, *clock); });
        storage.emplace(co_await opening);
    } catch (...) {
        if (self) {
            m_host.storeFailed(std::current_exception());
        }
        co_return;
    }
    if (!self) {
        co_return;
    }

    // The repository must be in place before setUserID, because whoever reacts to userIDChanged or
    // userPublished may ask for repository() at once.
    m_repository = std::make_shared<InputRepository>(*storage, makeAPI(user).sender(), clock);
    setUserID(user);

    // This local owner keeps the repository alive during the snapshot, even if resetAccount or
    // another openUserStore replaces m_repository meanwhile.
    const std::shared_ptr<InputRepository> repository = m_repository;
    auto reading = repository->snapshot();
    const InputCache stored = co_await reading;
    // The user may have changed during the read. If A's snapshot is pending when a sign-out clears
    // m_userID, nullopt differs from A and A's cached copy is not handed to the host.
    if (!self || m_userID != user) {
        co_return;
    }
    m_host.userStoreRead(user, stored);
}

QCoro::Task<void> AccountSession::signInWithEmail(QString email, QString password, std::optional<QString> code)
{
    if (m_services.translations->isActive() || m_accountBusy || m_host.dictationBusy()) {
        co_return;
    }
    // There is no suspension between the test above and this line, so of two calls in a row the
    // second finds the flag set and returns.
    setAccountBusy(true);
    m_host.showMessage(std::nullopt);

    const QPointer<AccountSession> self(this);
    const std::shared_ptr<MacIdentity> identity = m_services.identity;
    QUuid user;
    // The failure is kept for after the try block, so that one test of self covers success and
    // failure alike before a member is used.
    std::exception_ptr error;
    try {
        auto signingIn = identity->signInWithEmail(email, password, code);
        user = co_await signingIn;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (error) {
        if (m_services.telemetry) {
            m_services.telemetry->recordIdentityError(error);
        }
        m_host.showMessage(ErrorDescription::localized(error));
        setAccountBusy(false);
        co_return;
    }
    // The account is still busy here; completeSignIn releases it. The e-mail typed by the user
    // becomes the stored account label.
    auto completing = completeSignIn(user, email);
    co_await completing;
}

QCoro::Task<bool> AccountSession::sendCode(QString email)
{
    const std::shared_ptr<MacIdentity> identity = m_services.identity;
    auto requesting = [identity, email]() -> QCoro::Task<void> {
        auto sending = identity->sendCode(email);
        co_await sending;
    };
    auto reporting = reportIdentityRequest(requesting);
    co_return co_await reporting;
}

QCoro::Task<bool> AccountSession::requestPasswordReset(QString email)
{
    const std::shared_ptr<MacIdentity> identity = m_services.identity;
    auto requesting = [identity, email]() -> QCoro::Task<void> {
        auto posting = identity->post(QStringLiteral("identity/password/reset/request"),
                                      QMap<QString, QString>{{QStringLiteral("email"), email}});
        co_await posting;
    };
    auto reporting = reportIdentityRequest(requesting);
    co_return co_await reporting;
}

// The request must stay a by-value parameter. The lambdas passed in are coroutines that read their
// captures from the function object, and the copy in this frame keeps that object alive until the
// await ends; with a reference, the temporary std::function would be gone by then.
QCoro::Task<bool> AccountSession::reportIdentityRequest(std::function<QCoro::Task<void>()> request)
{
    const QPointer<AccountSession> self(this);
    std::exception_ptr error;
    try {
        auto requesting = request();
        co_await requesting;
    } catch (...) {
        error = std::current_exception();
    }
    // The answer is false here even if the request itself succeeded.
    if (!self) {
        co_return false;
    }
    if (error) {
        m_host.showMessage(ErrorDescription::localized(error));
    }
    co_return !error;
}

QCoro::Task<bool> AccountSession::confirmPasswordReset(QString email, QString code, QString password)
{
    // Unlike the sign-ins, this tests just the account flag: a running dictation or an active
    // translation does not refuse a password reset.
    if (m_accountBusy) {
        co_return false;
    }
    setAccountBusy(true);
    const QPointer<AccountSession> self(this);
    const std::shared_ptr<MacIdentity> identity = m_services.identity;
    auto requesting = [identity, email, code, password]() -> QCoro::Task<void> {
        auto confirming = identity->confirmPasswordReset(email, code, password);
        co_await confirming;
    };
    auto reporting = reportIdentityRequest(requesting);
    const bool confirmed = co_await reporting;
    if (!self) {
        co_return false;
    }
    // One release serves both outcomes, since reportIdentityRequest has already turned a failure
    // into a message and false.
    setAccountBusy(false);
    co_return confirmed;
}

QCoro::Task<void> AccountSession::signInWithProvider(MacLoginProvider provider)
{
    if (m_accountBusy || m_host.dictationBusy() || m_services.translations->isActive()) {
        co_return;
    }
    // The window is requested before authenticationWindow is read, so a window set in response is
    // picked up. If there is none, the attempt ends before the busy flag is taken and nothing has
    // to be released.
    m_host.requestWindow();
    QWindow* const window = authenticationWindow.data();
    if (!window) {
        m_host.showMessage(MacProviderError(MacProviderError::Kind::unavailable).localizedDescription());
        co_return;
    }
    setAccountBusy(true);
    m_host.showMessage(std::nullopt);

    const QPointer<AccountSession> self(this);
    const std::shared_ptr<MacProviderSignIn> providerLogin = m_services.providerLogin;
    const std::shared_ptr<MacIdentity> identity = m_services.identity;
    std::optional<MacProviderCredential> credential;
    QUuid user;
    std::exception_ptr error;
    // Two steps share one handler: the provider yields a credential, then the identity service
    // exchanges it for a user. A failure in the first skips the second.
    try {
        auto presenting = providerLogin->signIn(provider, window);
        credential = co_await presenting;
        auto exchanging = identity->signInWithProvider(*credential);
        user = co_await exchanging;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (error) {
        const auto providerError = errorAs<MacProviderError>(error);
        // The user closed the sign-in: nothing to tell or to record.
        if (!providerError || providerError->kind != MacProviderError::Kind::cancelled) {
            if (m_services.telemetry) {
                m_services.telemetry->recordIdentityError(error);
            }
            m_host.showMessage(ErrorDescription::localized(error));
        }
        // Released after a cancellation too; otherwise the account would stay busy and refuse the
        // next sign-in.
        setAccountBusy(false);
        co_return;
    }
    // Without an error both steps have succeeded, so credential holds a value. A credential that
    // is not Apple's is taken to be Google's, and its label is read without a further test.
    const QString label = credential->apple()
                              ? DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation", "Apple account"))
                              : credential->google()->label;
    auto completing = completeSignIn(user, label);
    co_await completing;
}

// The caller enters with m_accountBusy set. It stays set until the synchronisation and signedIn
// have run, so no second sign-in starts over a half-loaded user.
QCoro::Task<void> AccountSession::completeSignIn(QUuid user, QString label)
{
    const QPointer<AccountSession> self(this);
    m_host.dropLastResult();
    // A store that cannot be opened shows its issue and leaves the user unpublished; the stored
    // session and the two defaults stay, so that the next start-up tries the store again.
    auto opening = openUserStore(user);
    co_await opening;
    if (!self) {
        co_return;
    }
    // restoreSession passes this flag to canRestoreSession at the next start, and accountLabel
    // reads the label. resetAccount removes both.
    m_services.settings->setValue(accountIsGuestKey.toString(), false);
    m_services.settings->setValue(accountLabelKey.toString(), label);
    auto refreshing = m_host.synchronise();
    co_await refreshing;
    if (!self) {
        co_return;
    }
    m_host.signedIn();
    setAccountBusy(false);
}

QCoro::Task<void> AccountSession::signOut()
{
    // The queued error reports belong to the account that leaves, even when the sign-out is refused.
    if (m_services.telemetry) {
        m_services.telemetry->reset();
    }
    if (m_accountBusy || m_services.translations->isActive()) {
        co_return;
    }
    // This happens before the deletion is tried, so the dictation is gone even when the deletion
    // fails and the user stays signed in.
    m_host.abandonDictation();

    const QPointer<AccountSession> self(this);
    const std::shared_ptr<InputCredentialStore> store = m_services.credentialStore;
    std::exception_ptr error;
    // During the deletion m_userID and m_repository still name the leaving user, so signingOut()
    // is what tells other code that results arriving now are no longer theirs. The flag drops on
    // success and on failure.
    m_signingOut = true;
    try {
        auto clearing = Background::run([store] { store->clear(); });
        co_await clearing;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    m_signingOut = false;
    if (error) {
        // The session is still stored: the user stays signed in.
        m_host.showMessage(ErrorDescription::localized(error));
        co_return;
    }
    resetAccount();
}

// True means the stored session was deleted and the account reset. Another kind of error, a store
// that kept its session or a deletion that threw gives false and leaves the account as it was.
QCoro::Task<bool> AccountSession::resetIfSessionEnded(std::exception_ptr error)
{
    const auto refreshFailure = errorAs<WrenikRefreshError>(error);
    if (!refreshFailure) {
        co_return false;
    }
    const QPointer<AccountSession> self(this);
    const std::shared_ptr<InputCredentialStore> store = m_services.credentialStore;
    bool cleared = false;
    try {
        // The store has the last word: it compares nothing here but receives a copy of the
        // failure, and its answer decides whether the user is signed out.
        auto clearing = Background::run([store, failure = *refreshFailure] { return store->clearIfRejected(failure); });
        cleared = co_await clearing;
    } catch (...) {
        cleared = false;
    }
    if (!self || !cleared) {
        co_return false;
    }
    resetAccount();
    co_return true;
}

void AccountSession::resetAccount()
{
    // After signOut this drops what was queued while the deletion ran; on the path from
    // resetIfSessionEnded it is the first reset.
    if (m_services.telemetry) {
        m_services.telemetry->reset();
    }
    m_host.abandonDictation();
    // The Google sign-in of this program keeps no session of its own to sign out of: its tokens are
    // exchanged once for the service's session and dropped.
    m_repository.reset();
    // The repository is released before this call, so a slot on userIDChanged finds neither the
    // user nor their store. userLeft follows once both are gone.
    setUserID(std::nullopt);
    m_host.userLeft();
    m_services.settings->remove(accountLabelKey.toString());
    m_services.settings->remove(accountIsGuestKey.toString());
}

// The signal marks a change, the host call a publication: reopening the same user's store emits
// nothing but still calls userPublished. The member is assigned first, so slots read the new
// value.
void AccountSession::setUserID(const std::optional<QUuid>& user)
{
    if (m_userID != user) {
        m_userID = user;
        emit userIDChanged();
    }
    m_host.userPublished();
}

void AccountSession::setAccountBusy(bool busy)
{
    if (m_accountBusy == busy) {
        return;
    }
    m_accountBusy = busy;
    emit accountBusyChanged();
}
