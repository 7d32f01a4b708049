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

namespace {

AccountSession::Services accountServices(const AppModel::Services& services)
{
    return AccountSession::Services{.settings = services.settings,
                                    .clock = services.clock,
                                    .translations = services.translations,
                                    .providerLogin = services.providerLogin,
                                    .telemetry = services.telemetry,
                                    .identity = services.identity,
                                    .credentialStore = services.credentialStore,
                                    .service = services.service,
                                    .session = services.session,
                                    .storeRoot = services.storeRoot};
}

PreferencesEditor::Services editorServices(const AppModel::Services& services)
{
    return PreferencesEditor::Services{.updates = services.updates,
                                       .loginItem = services.loginItem,
                                       .desktopSettings = services.desktopSettings,
                                       .website = services.website,
                                       .openURL = services.openURL};
}

} // namespace

AppModel::AppModel(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)),
      m_account(new AccountSession(accountServices(m_services), *this, this)),
      m_preferences(new PreferencesEditor(editorServices(m_services), *m_account, *this, this))
{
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
         {&AppModel::permissionsChanged, &AppModel::inputJourneyChanged, &AppModel::productJourneyChanged}) {
        connect(this, changed, this, &AppModel::publishDerived);
    }
    connect(m_dictation, &DictationSession::phaseChanged, this, &AppModel::publishDerived);
    connect(m_account, &AccountSession::userIDChanged, this, &AppModel::publishDerived);
    connect(m_account, &AccountSession::accountBusyChanged, this, &AppModel::publishDerived);
    connect(m_preferences, &PreferencesEditor::cacheChanged, this, &AppModel::publishDerived);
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
    auto restoring = m_account->restoreSession();
    const bool restored = co_await restoring;
    if (!self) {
        co_return;
    }
    if (!restored) {
        setPage(Page::account);
        if (UserDefaults::boolean(*m_services.settings, productGuideKey) != true) {
            setProductJourney(ProductJourney{});
        }
    }
    m_startingUp = false;
    emit startupFinished();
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

void AppModel::setProductivity(const InputProductivity& productivity)
{
    if (m_productivity == productivity) {
        return;
    }
    m_productivity = productivity;
    emit productivityChanged();
}

// Computed values.

OutputLanguage AppModel::outputLanguage() const
{
    return m_dictation->outputLanguage().value_or(m_preferences->cache().preferences.preferences.output.language);
}

bool AppModel::inputGuideCompleted() const
{
    const std::optional<QUuid>& user = m_account->userID();
    return user && UserDefaults::boolean(*m_services.settings, inputGuideKey(*user)) == true;
}

AppModel::Derived AppModel::derive() const
{
    Derived derived;
    const OutputLanguage language = outputLanguage();
    derived.outputLanguageLabel = language == OutputLanguage::preserveKind()
                                      ? InputStrings::original()
                                      : InputLanguages::displayName(language.tag);
    derived.inputPermissionsReady = m_microphoneAllowed && m_accessibilityAllowed && m_shortcutAvailable;
    derived.inputReady = m_account->userID().has_value() && derived.inputPermissionsReady;
    // A start whose permission check still runs counts as a dictation in progress.
    derived.translationMayStart = !isBusy(m_dictation->phase()) && !m_dictation->starting() &&
                                  !m_account->accountBusy() && !m_services.updates->installing() && !m_productJourney &&
                                  !m_inputJourney;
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
    return isBusy(m_dictation->phase()) || m_services.translations->isActive() || m_account->accountBusy();
}

// What the account and the editor ask of the model.

bool AppModel::dictationBusy() const
{
    return isBusy(m_dictation->phase());
}

void AppModel::showMessage(const std::optional<QString>& message)
{
    setMessage(message);
}

void AppModel::requestWindow()
{
    emit windowRequested();
}

void AppModel::abandonDictation()
{
    m_dictation->resetDictation();
}

void AppModel::dropLastResult()
{
    m_dictation->clearLastResult();
}

void AppModel::storeFailed(std::exception_ptr error)
{
    m_dictation->fail(std::move(error));
}

void AppModel::userPublished()
{
    emit presentationChanged();
}

void AppModel::userStoreRead(const QUuid& user, const InputCache& cache)
{
    m_preferences->publishCache(cache);

    const QVariant metrics = m_services.settings->value(metricsKey(user));
    std::optional<InputProductivity> productivity;
    if (metrics.isValid()) {
        productivity = InputProductivity::decode(metrics.toByteArray());
    }
    setProductivity(productivity.value_or(InputProductivity{}));
}

QCoro::Task<void> AppModel::synchronise()
{
    auto refreshing = m_preferences->refreshCapabilities();
    co_await refreshing;
}

void AppModel::signedIn()
{
    setPage(Page::translation);
}

void AppModel::userLeft()
{
    setInputJourney(std::nullopt);
    setProductivity(InputProductivity{});
    m_preferences->publishCache(InputCache{});
    m_dictation->clearLastResult();
    m_services.translations->configure(std::nullopt);
    setPage(Page::account);
}

QCoro::Task<void> AppModel::rereadPermissions()
{
    auto refreshing = refreshPermissions();
    co_await refreshing;
}

bool AppModel::microphoneGranted() const
{
    return m_microphoneAllowed;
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
