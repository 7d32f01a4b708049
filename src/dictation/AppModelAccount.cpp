// The account side of the central model: sign-in with e-mail or a provider, sign-out, and re-reading
// the user's cache. Opening the user's store and the synchronisation live with the start-up.
#include "dictation/AppModel.h"

#include "core/Background.h"
#include "core/DictationTexts.h"
#include "core/ErrorAs.h"
#include "dictation/ErrorDescription.h"
#include "service/MacClientTelemetry.h"
#include "service/MacIdentity.h"
#include "service/MacProviderError.h"
#include "service/MacProviderSignIn.h"
#include "store/InputCredentialStore.h"
#include "store/InputRepository.h"
#include "translation/TranslationModel.h"

#include <QSettings>

// The busy flag is taken before the first suspension, so a second sign-in started meanwhile
// returns at once. It stays set across the hand-over to completeSignIn, which releases it; a
// failure here releases it itself.
QCoro::Task<void> AppModel::signInWithEmail(QString email, QString password, std::optional<QString> code)
{
    if (m_services.translations->isActive() || m_accountBusy || isBusy(m_dictation->phase())) {
        co_return;
    }
    setAccountBusy(true);
    setMessage(std::nullopt);

    const QPointer<AppModel> self(this);
    // A local copy of the shared pointer keeps the identity service alive while the coroutine is
    // suspended, even if the model is destroyed in between.
    const std::shared_ptr<MacIdentity> identity = m_services.identity;
    QUuid user;
    std::exception_ptr error;
    try {
        auto signingIn = identity->signInWithEmail(email, password, code);
        user = co_await signingIn;
    } catch (...) {
        // The exception is only kept here, because reporting it touches members and the check that
        // the model still exists has to come first.
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (error) {
        if (m_services.telemetry) {
            m_services.telemetry->recordIdentityError(error);
        }
        setMessage(ErrorDescription::localized(error));
        setAccountBusy(false);
        co_return;
    }
    auto completing = completeSignIn(user, email);
    co_await completing;
}

// Gives true when the request ended without an exception. It neither checks nor takes the busy
// flag.
QCoro::Task<bool> AppModel::sendCode(QString email)
{
    const std::shared_ptr<MacIdentity> identity = m_services.identity;
    auto requesting = [identity, email]() -> QCoro::Task<void> {
        auto sending = identity->sendCode(email);
        co_await sending;
    };
    auto reporting = reportIdentityRequest(requesting);
    co_return co_await reporting;
}

QCoro::Task<bool> AppModel::requestPasswordReset(QString email)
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

// Runs an identity request and turns its exception into the shown message and a false result; a
// model destroyed meanwhile also gives false. The function is taken by value on purpose: the
// callers pass lambdas that are coroutines and read their captures through the closure, so the
// copy in this coroutine's frame has to live until the request has finished.
QCoro::Task<bool> AppModel::reportIdentityRequest(std::function<QCoro::Task<void>()> request)
{
    const QPointer<AppModel> self(this);
    std::exception_ptr error;
    try {
        auto requesting = request();
        co_await requesting;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return false;
    }
    if (error) {
        setMessage(ErrorDescription::localized(error));
    }
    co_return !error;
}

// Refused with false, and no message, while another account operation runs. A confirmed reset does
// not sign the user in; it only reports success to the caller.
QCoro::Task<bool> AppModel::confirmPasswordReset(QString email, QString code, QString password)
{
    if (m_accountBusy) {
        co_return false;
    }
    setAccountBusy(true);
    const QPointer<AppModel> self(this);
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
    setAccountBusy(false);
    co_return confirmed;
}

QCoro::Task<void> AppModel::signInWithProvider(MacLoginProvider provider)
{
    if (m_accountBusy || isBusy(m_dictation->phase()) || m_services.translations->isActive()) {
        co_return;
    }
    emit windowRequested();
    QWindow* const window = authenticationWindow.data();
    // Without a window to present on, the sign-in ends before the busy flag is taken, so this
    // return has nothing to release.
    if (!window) {
        setMessage(MacProviderError(MacProviderError::Kind::unavailable).localizedDescription());
        co_return;
    }
    setAccountBusy(true);
    setMessage(std::nullopt);

    const QPointer<AppModel> self(this);
    const std::shared_ptr<MacProviderSignIn> providerLogin = m_services.providerLogin;
    const std::shared_ptr<MacIdentity> identity = m_services.identity;
    std::optional<MacProviderCredential> credential;
    QUuid user;
    std::exception_ptr error;
    try {
        // Two steps share one try block: the provider's sheet yields a credential, then the
        // identity service exchanges it for a user id. A failure of either ends in the same error
        // handling below.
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
            setMessage(ErrorDescription::localized(error));
        }
        // Released for a cancelled sign-in too, otherwise every later account operation would be
        // refused.
        setAccountBusy(false);
        co_return;
    }
    // Reaching this line without an error means the credential was set, so dereferencing it is
    // valid.
    const QString label = credential->apple()
                              ? DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation", "Apple account"))
                              : credential->google()->label;
    auto completing = completeSignIn(user, label);
    co_await completing;
}

// The common end of both sign-ins. The caller must already hold the busy flag; it is released as
// the last step, after the store, the defaults, the refresh and the page change. The early returns
// leave it alone because the model is gone by then.
QCoro::Task<void> AppModel::completeSignIn(QUuid user, QString label)
{
    const QPointer<AppModel> self(this);
    m_dictation->clearLastResult();
    // A store that cannot be opened shows its issue and leaves the user unpublished; the stored
    // session and the two defaults stay, so that the next start-up tries the store again.
    auto opening = openUserStore(user);
    co_await opening;
    if (!self) {
        co_return;
    }
    m_services.settings->setValue(accountIsGuestKey.toString(), false);
    m_services.settings->setValue(accountLabelKey.toString(), label);
    auto refreshing = refreshCapabilities();
    co_await refreshing;
    if (!self) {
        co_return;
    }
    setPage(Page::translation);
    setAccountBusy(false);
}

QCoro::Task<void> AppModel::signOut()
{
    // The queued error reports belong to the account that leaves, even when the sign-out is refused.
    if (m_services.telemetry) {
        m_services.telemetry->reset();
    }
    if (m_accountBusy || m_services.translations->isActive()) {
        co_return;
    }
    // A running dictation does not refuse the sign-out, as it does a sign-in; it is dropped
    // instead, even if clearing the stored session then fails.
    m_dictation->resetDictation();

    const QPointer<AppModel> self(this);
    const std::shared_ptr<InputCredentialStore> store = m_services.credentialStore;
    std::exception_ptr error;
    // While this is set, a reloadCache that finishes during the clearing discards its result
    // instead of publishing it for a user who is leaving.
    m_signingOut = true;
    try {
        // Clearing the credential store blocks, so it runs off the UI thread; the lambda holds its
        // own reference to the store.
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
        setMessage(ErrorDescription::localized(error));
        co_return;
    }
    // The account is reset only once the stored session is gone, so that a failed clearing cannot
    // leave the user signed out here but restored at the next start-up.
    resetAccount();
}

QCoro::Task<void> AppModel::reloadCache()
{
    if (!m_repository || !m_userID || m_syncBusy) {
        co_return;
    }
    // The user is remembered because another one may be signed in, or none, by the time the
    // synchronisation ends.
    const QUuid user = *m_userID;
    setSyncBusy(true);
    const QPointer<AppModel> self(this);
    const std::shared_ptr<InputRepository> repository = m_repository;
    const quint64 editsBefore = m_cacheEdits;
    std::optional<InputCache> latest;
    std::exception_ptr error;
    try {
        auto syncing = repository->discardConflictsAndSync();
        latest = co_await syncing;
        // As after any synchronisation, an edit published meanwhile is newer than the synced copy:
        // the stored cache holds both.
        for (quint64 seen = editsBefore; self && m_cacheEdits != seen;) {
            // The count is taken before the read, so an edit made during the read causes another
            // round. With 4 edits before the sync and 5 after it, one snapshot is read; if the
            // count reaches 6 during that read, a second follows, and the loop ends once it stays
            // at 6.
            seen = m_cacheEdits;
            auto reading = repository->snapshot();
            latest = co_await reading;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // Both the cache and the error are dropped when the user has changed or is signing out, but
    // the busy flag below is released either way.
    if (m_userID == user && !m_signingOut) {
        if (error) {
            setMessage(ErrorDescription::localized(error));
        } else {
            setCache(*latest);
        }
    }
    setSyncBusy(false);
    if (m_syncAgain) {
        m_syncAgain = false;
        // Serves a synchronisation asked for while this one ran. The task is not awaited: a QCoro
        // task starts at once and goes on after its handle is destroyed.
        auto again = refreshCapabilities();
        Q_UNUSED(again);
    }
}
