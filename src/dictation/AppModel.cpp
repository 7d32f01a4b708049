#include "dictation/AppModel.h"

#include "core/Background.h"
#include "core/DictationTexts.h"
#include "core/ErrorAs.h"
#include "core/InputCapabilities.h"
#include "core/InputFailure.h"
#include "core/InputLanguages.h"
#include "core/InputRequest.h"
#include "core/InputStrings.h"
#include "core/UserDefaults.h"
#include "core/UuidText.h"
#include "core/WrenikRefreshError.h"
#include "dictation/ErrorDescription.h"
#include "dictation/GlobalShortcut.h"
#include "dictation/MacAudioRecorder.h"
#include "platform/LoginItemService.h"
#include "platform/MicrophonePermission.h"
#include "service/MacClientTelemetry.h"
#include "service/MacIdentity.h"
#include "store/InputCredentialStore.h"
#include "store/InputRepository.h"
#include "store/InputSharedStorage.h"
#include "translation/TranslationModel.h"
#include "updates/AppUpdates.h"

#include <QSettings>

#include <initializer_list>
#include <utility>

QString AppModel::metricsKey(const QUuid& user)
{
    return metricsKeyPrefix.toString() + UuidText::format(user);
}

QString AppModel::inputGuideKey(const QUuid& user)
{
    return inputGuideKeyPrefix.toString() + UuidText::format(user);
}

AppModel::AppModel(Services services, QObject* parent) : QObject(parent), m_services(std::move(services))
{
    m_launchAtLogin = m_services.loginItem && m_services.loginItem->status() == LoginItemService::Status::enabled;

    if (m_services.telemetry) {
        m_services.telemetry->setEnabled(true);
        m_services.telemetry->sendProbeIfRequested();
    }

    // The dictation session takes the shortcut's and the recorder's callbacks; the bar follows its
    // phase.
    m_dictation = new DictationSession(*this);
    m_bar = new FloatingBarState(*this, *m_dictation);

    // The derived values follow every change of what they read; these connections come first, so
    // that a view's slot on the same signal already reads the new derived values.
    m_derived = derive();
    for (const auto changed :
         {&AppModel::cacheChanged, &AppModel::userIDChanged, &AppModel::permissionsChanged,
          &AppModel::accountBusyChanged, &AppModel::inputJourneyChanged, &AppModel::productJourneyChanged}) {
        connect(this, changed, this, &AppModel::publishDerived);
    }
    connect(m_dictation, &DictationSession::phaseChanged, this, &AppModel::publishDerived);
    connect(m_services.updates.get(), &AppUpdates::installingChanged, this, &AppModel::publishDerived);

    m_journeys = new AppJourneys(*this);
    m_services.translations->setStartPermission(this);
    // The translation model's views learn of the permission through the model they observe.
    connect(this, &AppModel::translationStartChanged, m_services.translations.get(),
            &TranslationModel::reconsiderStart);
    m_services.updates->setUserActivity(this);
    connect(m_services.translations.get(), &TranslationModel::stateChanged, this, [this] {
        emit translationsChanged();
        // After the translation model has stored its new state: the bar hides while live
        // translation runs.
        QMetaObject::invokeMethod(
            this, [this] { emit presentationChanged(); }, Qt::QueuedConnection);
    });

    startUp();
}

AppModel::~AppModel()
{
    // The engines may outlive the model (they are shared with the composition root): their
    // callbacks must not reach it any more.
    m_services.translations->setStartPermission(nullptr);
    m_services.updates->setUserActivity(nullptr);
    // The session and the bar go first, while the services they read are still there; the
    // session hands back the shortcut's and the recorder's callbacks and ends what it waits on.
    delete std::exchange(m_bar, nullptr);
    delete std::exchange(m_dictation, nullptr);
}

QCoro::Task<void> AppModel::startUp()
{
    const QPointer<AppModel> self(this);
    auto refreshing = refreshPermissions();
    co_await refreshing;
    if (!self) {
        co_return;
    }
    auto restoring = restoreSession();
    co_await restoring;
    if (!self) {
        co_return;
    }
    m_startingUp = false;
    emit startupFinished();
}

QCoro::Task<void> AppModel::restoreSession()
{
    const QPointer<AppModel> self(this);
    const std::shared_ptr<InputCredentialStore> store = m_services.credentialStore;
    InputCredentialStore::Read stored{.status = InputCredentialStore::ReadStatus::unavailable,
                                      .credentials = std::nullopt};
    try {
        auto reading = Background::run([store] { return store->read(); });
        stored = co_await reading;
    } catch (...) {
        // A store that cannot even be asked is as unreadable as a locked keyring.
    }
    if (!self) {
        co_return;
    }

    if (stored.status == InputCredentialStore::ReadStatus::unavailable) {
        // A keyring that is locked or unreachable says nothing about the session it holds: deleting
        // it now would sign the user out for good. This run goes on signed out, and the next start
        // with a readable keyring restores the session.
        setMessage(DictationTexts::localized(QT_TRANSLATE_NOOP(
            "Dictation",
            "Your keyring could not be read, so you are not signed in. Unlock it, then restart Quibrel.")));
    } else if (stored.credentials) {
        const InputCredentials& credentials = *stored.credentials;
        const std::optional<bool> isGuest = UserDefaults::boolean(*m_services.settings, accountIsGuestKey);
        const double now = double(m_services.clock->now().toMSecsSinceEpoch()) / 1000.0;
        if (MacIdentity::canRestoreSession(credentials, isGuest, now)) {
            auto opening = openUserStore(credentials.userId);
            co_await opening;
            if (!self) {
                co_return;
            }
            auto refreshing = refreshCapabilities();
            Q_UNUSED(refreshing);
            co_return;
        }
    }

    if (stored.status != InputCredentialStore::ReadStatus::unavailable) {
        auto clearing = Background::run([store] { store->clear(); });
        try {
            co_await clearing;
        } catch (...) {
            if (self) {
                setMessage(ErrorDescription::localized(std::current_exception()));
            }
        }
        if (!self) {
            co_return;
        }
    }
    setPage(Page::account);
    if (UserDefaults::boolean(*m_services.settings, productGuideKey) != true) {
        setProductJourney(ProductJourney{});
    }
}

// Published state.

void AppModel::setPage(Page page)
{
    if (m_page == page) {
        return;
    }
    m_page = page;
    emit pageChanged();
}

void AppModel::setInputJourney(const std::optional<InputJourney>& journey)
{
    if (m_inputJourney == journey) {
        return;
    }
    m_inputJourney = journey;
    emit inputJourneyChanged();
    // The journeys take part in whether the floating bar shows.
    emit presentationChanged();
}

void AppModel::setProductJourney(const std::optional<ProductJourney>& journey)
{
    if (m_productJourney == journey) {
        return;
    }
    m_productJourney = journey;
    emit productJourneyChanged();
    // The journeys take part in whether the floating bar shows.
    emit presentationChanged();
}

void AppModel::setMessage(const std::optional<QString>& message)
{
    if (m_message == message) {
        return;
    }
    m_message = message;
    emit messageChanged();
}

void AppModel::setUserID(const std::optional<QUuid>& user)
{
    if (m_userID != user) {
        m_userID = user;
        emit userIDChanged();
    }
    emit presentationChanged();
}

void AppModel::setCache(const InputCache& cache)
{
    m_cache = cache;
    emit cacheChanged();
}

void AppModel::setProductivity(const InputProductivity& productivity)
{
    if (m_productivity == productivity) {
        return;
    }
    m_productivity = productivity;
    emit productivityChanged();
}

void AppModel::setAccountBusy(bool busy)
{
    if (m_accountBusy == busy) {
        return;
    }
    m_accountBusy = busy;
    emit accountBusyChanged();
}

void AppModel::setSyncBusy(bool busy)
{
    if (m_syncBusy == busy) {
        return;
    }
    m_syncBusy = busy;
    emit syncBusyChanged();
}

// Computed values.

OutputLanguage AppModel::outputLanguage() const
{
    return m_dictation->outputLanguage().value_or(m_cache.preferences.preferences.output.language);
}

bool AppModel::hasSyncConflict() const
{
    for (const InputMutation& change : m_cache.outbox) {
        if (change.conflict) {
            return true;
        }
    }
    return false;
}

bool AppModel::inputGuideCompleted() const
{
    return m_userID && UserDefaults::boolean(*m_services.settings, inputGuideKey(*m_userID)) == true;
}

AppModel::Derived AppModel::derive() const
{
    Derived derived;
    const OutputLanguage language = outputLanguage();
    derived.outputLanguageLabel = language == OutputLanguage::preserveKind()
                                      ? InputStrings::original()
                                      : InputLanguages::displayName(language.tag);
    derived.inputPermissionsReady = m_microphoneAllowed && m_accessibilityAllowed && m_shortcutAvailable;
    derived.inputReady = m_userID.has_value() && derived.inputPermissionsReady;
    // A start whose permission check still runs counts as a dictation in progress.
    derived.translationMayStart = !isBusy(m_dictation->phase()) && !m_dictation->starting() && !m_accountBusy &&
                                  !m_services.updates->installing() && !m_productJourney && !m_inputJourney;
    return derived;
}

void AppModel::publishDerived()
{
    const Derived before = m_derived;
    m_derived = derive();
    // Every value is stored before the first signal, so that a view reading another one sees it new.
    if (m_derived.outputLanguageLabel != before.outputLanguageLabel) {
        emit outputLanguageLabelChanged();
    }
    if (m_derived.inputPermissionsReady != before.inputPermissionsReady) {
        emit inputPermissionsReadyChanged();
    }
    if (m_derived.inputReady != before.inputReady) {
        emit inputReadyChanged();
    }
    if (m_derived.translationMayStart != before.translationMayStart) {
        emit translationStartChanged();
    }
}

// Callbacks and helpers.

void AppModel::showWindow()
{
    emit windowRequested();
}

bool AppModel::permitsTranslationStart() const
{
    // Asked afresh, not from the published value: the translation model may ask in the middle of a
    // change, before the model has published it.
    return derive().translationMayStart;
}

bool AppModel::userBusy() const
{
    return isBusy(m_dictation->phase()) || m_services.translations->isActive() || m_accountBusy;
}

InputAPI AppModel::makeAPI(const QUuid& user) const
{
    return InputAPI(user, m_services.service, m_services.session);
}

// The account side.

QCoro::Task<void> AppModel::openUserStore(QUuid user)
{
    const QPointer<AppModel> self(this);
    m_services.translations->configure(user);

    const std::optional<QString> root = m_services.storeRoot;
    const std::shared_ptr<Clock> clock = m_services.clock;
    std::optional<InputSharedStorage> storage;
    try {
        auto opening = Background::run([user, root, clock] { return InputSharedStorage(user, root, *clock); });
        storage.emplace(co_await opening);
    } catch (...) {
        if (self) {
            m_dictation->fail(std::current_exception());
        }
        co_return;
    }
    if (!self) {
        co_return;
    }

    m_repository = std::make_shared<InputRepository>(*storage, makeAPI(user).sender(), clock);
    setUserID(user);

    const std::shared_ptr<InputRepository> repository = m_repository;
    auto reading = repository->snapshot();
    const InputCache stored = co_await reading;
    if (!self || m_userID != user) {
        co_return;
    }
    setCache(stored);

    const QVariant metrics = m_services.settings->value(metricsKey(user));
    std::optional<InputProductivity> productivity;
    if (metrics.isValid()) {
        productivity = InputProductivity::decode(metrics.toByteArray());
    }
    setProductivity(productivity.value_or(InputProductivity{}));
}

QCoro::Task<void> AppModel::refreshCapabilities()
{
    if (!m_repository || !m_userID) {
        co_return;
    }
    const QUuid user = *m_userID;
    if (m_syncBusy) {
        m_syncAgain = true;
        co_return;
    }
    setSyncBusy(true);

    const QPointer<AppModel> self(this);
    const std::shared_ptr<InputRepository> repository = m_repository;
    const quint64 editsBefore = m_cacheEdits;
    const InputAPI api = makeAPI(user);
    std::optional<InputCache> synced;
    std::optional<InputCapabilities> capabilities;
    std::exception_ptr error;
    try {
        auto syncing = repository->sync();
        synced = co_await syncing;
        auto asking = api.request<InputCapabilities>(InputRequest{.path = QStringLiteral("input-capabilities")});
        capabilities = co_await asking;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }

    // A sign-out under way drops the run's results as a finished one does: the session the run
    // worked with is being deleted, and its failures are no news to the user who leaves.
    const bool current = m_userID == user && !m_signingOut;
    if (!error) {
        if (current) {
            // An edit published while the sync ran is newer than the copy the sync returned (the
            // capabilities request came after it): showing that copy would hide the edit, and the
            // next edit, which starts from what is shown, would undo it. The stored cache holds
            // both; it is read again until no edit lands during the read.
            InputCache latest = std::move(*synced);
            for (quint64 seen = editsBefore; m_cacheEdits != seen;) {
                seen = m_cacheEdits;
                auto reading = repository->snapshot();
                latest = co_await reading;
                if (!self) {
                    co_return;
                }
            }
            setCache(latest);
            if (!capabilities->enabled) {
                const InputFailure failure(
                    capabilities->availabilityReason.value_or(QStringLiteral("INPUT_FEATURE_UNAVAILABLE")));
                setMessage(failure.userMessage());
            }
        }
    } else if (current) {
        auto checking = resetIfSessionEnded(error);
        const bool ended = co_await checking;
        if (!self) {
            co_return;
        }
        if (!ended && m_userID == user && !m_signingOut) {
            setMessage(ErrorDescription::localized(error));
        }
    }

    setSyncBusy(false);
    if (m_syncAgain) {
        m_syncAgain = false;
        auto again = refreshCapabilities();
        Q_UNUSED(again);
    }
}

QCoro::Task<bool> AppModel::resetIfSessionEnded(std::exception_ptr error)
{
    const auto refreshFailure = errorAs<WrenikRefreshError>(error);
    if (!refreshFailure) {
        co_return false;
    }
    const QPointer<AppModel> self(this);
    const std::shared_ptr<InputCredentialStore> store = m_services.credentialStore;
    bool cleared = false;
    try {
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

void AppModel::resetAccount()
{
    if (m_services.telemetry) {
        m_services.telemetry->reset();
    }
    m_dictation->resetDictation();
    // The Google sign-in of this program keeps no session of its own to sign out of: its tokens are
    // exchanged once for the service's session and dropped.
    m_repository.reset();
    setUserID(std::nullopt);
    setInputJourney(std::nullopt);
    setProductivity(InputProductivity{});
    setCache(InputCache{});
    m_dictation->clearLastResult();
    m_services.translations->configure(std::nullopt);
    setPage(Page::account);
    m_services.settings->remove(accountLabelKey.toString());
    m_services.settings->remove(accountIsGuestKey.toString());
}

QCoro::Task<void> AppModel::refreshPermissions()
{
    const QPointer<AppModel> self(this);
    const bool microphone = m_services.microphonePermission && m_services.microphonePermission->isAuthorized();
    const std::shared_ptr<TextDelivery> delivery = m_services.delivery;
    bool trusted = false;
    try {
        auto checking = delivery->isTrusted();
        trusted = co_await checking;
    } catch (...) {
        trusted = false;
    }
    if (!self) {
        co_return;
    }
    bool shortcut = false;
    if (trusted) {
        shortcut = m_services.shortcut->start();
    } else {
        m_services.shortcut->stop();
    }
    if (m_microphoneAllowed != microphone || m_accessibilityAllowed != trusted || m_shortcutAvailable != shortcut) {
        m_microphoneAllowed = microphone;
        m_accessibilityAllowed = trusted;
        m_shortcutAvailable = shortcut;
        emit permissionsChanged();
    }
    // A recording never goes on without its permissions; a dictation already processing is left alone.
    const DictationPhase phase = m_dictation->phase();
    if (!inputPermissionsReady() && (phase == DictationPhase::preparing || phase == DictationPhase::listening)) {
        m_dictation->resetDictation();
    }
}
