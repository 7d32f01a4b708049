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
#include "platform/Clipboard.h"
#include "platform/LoginItemService.h"
#include "service/MacClientTelemetry.h"
#include "service/MacIdentity.h"
#include "store/InputCredentialStore.h"
#include "store/InputRepository.h"
#include "store/InputSharedStorage.h"
#include "translation/TranslationModel.h"
#include "updates/AppUpdates.h"

#include <QFile>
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
      m_preferences(new PreferencesEditor(editorServices(m_services), *m_account, *this, this)),
      m_userID(m_account->userID()), m_cache(m_preferences->cache()), m_accountBusy{m_account},
      m_repository(m_account->repository())
{
    QSettings& settings = *m_services.settings;

    // The stored choices are read into the fields directly: their setters would write them back.
    m_showBar = UserDefaults::boolean(settings, showBarKey).value_or(true);
    const QVariant storedShortcut = settings.value(shortcutKey.toString());
    if (storedShortcut.typeId() == QMetaType::QString) {
        m_shortcutChoice =
            shortcutChoiceFromRawValue(storedShortcut.toString()).value_or(ShortcutChoice::controlOption);
    }

    if (m_services.telemetry) {
        m_services.telemetry->setEnabled(true);
        m_services.telemetry->sendProbeIfRequested();
    }

    // The derived values follow every change of what they read; these connections come first, so
    // that a view's slot on the same signal already reads the new derived values.
    m_derived = derive();
    for (const auto changed : {&AppModel::phaseChanged, &AppModel::permissionsChanged, &AppModel::inputJourneyChanged,
                               &AppModel::productJourneyChanged, &AppModel::floatingBarExpandedChanged}) {
        connect(this, changed, this, &AppModel::publishDerived);
    }
    connect(m_account, &AccountSession::userIDChanged, this, &AppModel::publishDerived);
    connect(m_account, &AccountSession::accountBusyChanged, this, &AppModel::publishDerived);
    connect(m_preferences, &PreferencesEditor::cacheChanged, this, &AppModel::publishDerived);
    connect(m_services.updates.get(), &AppUpdates::installingChanged, this, &AppModel::publishDerived);
    m_microphoneActivity = m_services.recorder->activity();
    m_recordingElapsed = m_services.recorder->elapsed();
    connect(m_services.recorder.get(), &MacAudioRecorder::activityChanged, this, &AppModel::followRecorder);
    connect(m_services.recorder.get(), &MacAudioRecorder::elapsedChanged, this, &AppModel::followRecorder);

    const QPointer<AppModel> self(this);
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

    GlobalShortcut& shortcut = *m_services.shortcut;
    shortcut.setChoice(m_shortcutChoice);
    shortcut.onAction = [self](DictationGesture::Action action) {
        if (self) {
            self->handleShortcutAction(action);
        }
    };
    shortcut.onTranslateSelection = [self] {
        if (self) {
            self->translateSelection();
        }
    };

    MacAudioRecorder& recorder = *m_services.recorder;
    recorder.onLimit = [self] {
        if (self) {
            self->finishDictation();
        }
    };
    recorder.onFailure = [self](std::exception_ptr error) {
        if (self) {
            self->recorderFailed(std::move(error));
        }
    };

    startUp();
}

AppModel::~AppModel()
{
    // The engines may outlive the model (they are shared with the composition root): their
    // callbacks must not reach it any more.
    m_services.translations->setStartPermission(nullptr);
    m_services.updates->setUserActivity(nullptr);
    m_services.shortcut->onAction = nullptr;
    m_services.shortcut->onTranslateSelection = nullptr;
    m_services.recorder->onLimit = nullptr;
    m_services.recorder->onFailure = nullptr;
    // What the model started and still waits on (the bar's collapse, a job or its delivery, the
    // expiry of a result or of a kept input) ends with it instead of waiting on the clock for ever.
    // A new generation first: a job that ends inside the cancellation reports nothing to the model.
    m_generation = QUuid::createUuid();
    cancelBarCollapse();
    cancelOperation();
    for (std::optional<CancellationSource>* expiry : {&m_expiry, &m_recoveryExpiry}) {
        if (*expiry) {
            std::exchange(*expiry, std::nullopt)->cancel();
        }
    }

    // A recording kept for a retry holds the user's voice: it goes with the process instead of
    // waiting for the recorder's next start. Removed here and now, as nothing runs after the model.
    if (m_recovery && m_recovery->audio) {
        QFile::remove(*m_recovery->audio);
    }
    if (m_pendingSubmission && m_pendingSubmission->audio) {
        QFile::remove(*m_pendingSubmission->audio);
    }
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

void AppModel::setShowInputFailure(bool show)
{
    if (m_showInputFailure == show) {
        return;
    }
    m_showInputFailure = show;
    emit showInputFailureChanged();
}

void AppModel::setPracticeText(const QString& text)
{
    if (m_practiceText == text) {
        return;
    }
    m_practiceText = text;
    emit practiceTextChanged();
}

void AppModel::setShowLastResult(bool show)
{
    setLastResult(m_lastText, m_lastTranscript, show);
}

void AppModel::setShowBar(bool show)
{
    m_services.settings->setValue(showBarKey.toString(), show);
    if (m_showBar != show) {
        m_showBar = show;
        emit showBarChanged();
    }
    emit presentationChanged();
}

void AppModel::setShortcutChoice(ShortcutChoice choice)
{
    // Every assignment reaches the shortcut, which drops a gesture in progress.
    m_services.shortcut->setChoice(choice);
    m_services.settings->setValue(shortcutKey.toString(), ::rawValue(choice));
    if (m_shortcutChoice != choice) {
        m_shortcutChoice = choice;
        emit shortcutChoiceChanged();
    }
}

bool AppModel::shortcutSupported(ShortcutChoice choice) const
{
    return m_services.shortcut->supports(choice);
}

void AppModel::setPhase(DictationPhase phase)
{
    if (m_phase == phase) {
        return;
    }
    m_phase = phase;
    emit phaseChanged();
}

void AppModel::setProductivity(const InputProductivity& productivity)
{
    if (m_productivity == productivity) {
        return;
    }
    m_productivity = productivity;
    emit productivityChanged();
}

void AppModel::setInputIssue(const std::optional<InputIssue>& issue)
{
    if (m_inputIssue == issue) {
        return;
    }
    m_inputIssue = issue;
    emit inputIssueChanged();
}

void AppModel::setFloatingBarExpanded(bool expanded)
{
    if (m_floatingBarExpanded == expanded) {
        return;
    }
    m_floatingBarExpanded = expanded;
    emit floatingBarExpandedChanged();
}

void AppModel::setLastResult(const QString& text, const QString& transcript, bool show)
{
    if (m_lastText == text && m_lastTranscript == transcript && m_showLastResult == show) {
        return;
    }
    m_lastText = text;
    m_lastTranscript = transcript;
    m_showLastResult = show;
    emit lastResultChanged();
}

// Computed values.

OutputLanguage AppModel::outputLanguage() const
{
    if (isBusy(m_phase) && m_sessionPreferences) {
        return m_sessionPreferences->output.language;
    }
    return m_cache.preferences.preferences.output.language;
}

bool AppModel::inputGuideCompleted() const
{
    return m_userID && UserDefaults::boolean(*m_services.settings, inputGuideKey(*m_userID)) == true;
}

bool AppModel::barVisible() const
{
    return m_userID.has_value() && !m_productJourney.has_value() && !m_inputJourney.has_value() &&
           inputGuideCompleted() && (m_showBar || isBusy(m_phase)) && !m_services.translations->isActive();
}

AppModel::Derived AppModel::derive() const
{
    Derived derived;
    const OutputLanguage language = outputLanguage();
    derived.outputLanguageLabel = language == OutputLanguage::preserveKind()
                                      ? InputStrings::original()
                                      : InputLanguages::displayName(language.tag);
    derived.barCollapsed =
        (m_phase == DictationPhase::idle || m_phase == DictationPhase::delivered) && !m_floatingBarExpanded;
    derived.inputPermissionsReady = m_microphoneAllowed && m_accessibilityAllowed && m_shortcutAvailable;
    derived.inputReady = m_userID.has_value() && derived.inputPermissionsReady;
    // A start whose permission check still runs counts as a dictation in progress.
    derived.translationMayStart = !isBusy(m_phase) && m_preflight != m_generation && !m_account->accountBusy() &&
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
    if (m_derived.barCollapsed != before.barCollapsed) {
        emit barCollapsedChanged();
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

void AppModel::followRecorder()
{
    const MacAudioRecorder& recorder = *m_services.recorder;
    if (recorder.activity() != m_microphoneActivity) {
        m_microphoneActivity = recorder.activity();
        emit microphoneActivityChanged();
    }
    if (recorder.elapsed() != m_recordingElapsed) {
        m_recordingElapsed = recorder.elapsed();
        emit recordingElapsedChanged();
    }
}

// The floating bar.

void AppModel::setBarHovered(bool hovering)
{
    m_barHovered = hovering;
    cancelBarCollapse();
    if (hovering) {
        if (!m_floatingBarExpanded) {
            setFloatingBarExpanded(true);
            emit presentationChanged();
        }
        return;
    }
    if (!m_barMenus.isEmpty() || m_barPopoverPresented) {
        return;
    }
    CancellationSource collapse;
    m_barCollapse = collapse;
    auto collapsing = collapseBarLater(collapse.token());
    Q_UNUSED(collapsing);
}

void AppModel::setBarPopoverPresented(bool presented)
{
    m_barPopoverPresented = presented;
    if (!presented) {
        setBarHovered(m_barHovered);
        return;
    }
    cancelBarCollapse();
    if (!m_floatingBarExpanded) {
        setFloatingBarExpanded(true);
        emit presentationChanged();
    }
}

void AppModel::barMenuOpened(quintptr menu)
{
    if (!m_barHovered && m_barMenus.isEmpty()) {
        return;
    }
    m_barMenus.insert(menu);
    cancelBarCollapse();
}

bool AppModel::barMenuClosed(quintptr menu)
{
    return m_barMenus.remove(menu);
}

void AppModel::cancelBarCollapse()
{
    if (m_barCollapse) {
        m_barCollapse->cancel();
        m_barCollapse.reset();
    }
}

QCoro::Task<void> AppModel::collapseBarLater(CancellationToken token)
{
    const QPointer<AppModel> self(this);
    const std::shared_ptr<Clock> clock = m_services.clock;
    try {
        auto sleeping = clock->sleepFor(barCollapseDelay, token);
        co_await sleeping;
    } catch (...) {
        co_return;
    }
    if (!self || token.isCancelled() || m_barHovered || !m_barMenus.isEmpty() || m_barPopoverPresented ||
        !m_floatingBarExpanded) {
        co_return;
    }
    m_barCollapse.reset();
    setFloatingBarExpanded(false);
    emit presentationChanged();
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
    return isBusy(m_phase) || m_services.translations->isActive() || m_account->accountBusy();
}

void AppModel::resetShortcutGesture()
{
    m_services.shortcut->reset();
}

void AppModel::setShortcutActive(bool active)
{
    m_services.shortcut->setActive(active);
}

InputAPI AppModel::makeAPI(const QUuid& user) const
{
    return m_account->makeAPI(user);
}

void AppModel::copyText(const QString& text) const
{
    if (m_services.clipboard) {
        m_services.clipboard->setText(text);
    }
}

void AppModel::copyLastText()
{
    copyText(m_lastText);
}

void AppModel::copySupportDetails()
{
    if (!m_inputIssue) {
        return;
    }
    QString details = m_inputIssue->supportText();
    if (m_inputTelemetryID) {
        details += QStringLiteral("\nEvent: ") + m_inputTelemetryID->toString(QUuid::WithoutBraces).toLower();
    }
    copyText(details);
}

void AppModel::recordProductivity(const QUuid& jobId, const QString& text, bool fromRecording)
{
    if (!fromRecording || !m_captureStartedAt || m_recordedJobs.contains(jobId)) {
        return;
    }
    m_recordedJobs.insert(jobId);
    // Measured on the continuous clock: the user setting the system time meanwhile changes nothing.
    const double seconds = std::chrono::duration<double>(m_services.clock->continuous() - *m_captureStartedAt).count();
    InputProductivity productivity = m_productivity;
    productivity.record(text, seconds);
    setProductivity(productivity);
    if (m_userID) {
        m_services.settings->setValue(metricsKey(*m_userID), m_productivity.encode());
    }
}

// What the account and the editor ask of the model.

bool AppModel::dictationBusy() const
{
    return isBusy(m_phase);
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
    resetDictation();
}

void AppModel::dropLastResult()
{
    clearLastResult();
}

void AppModel::storeFailed(std::exception_ptr error)
{
    fail(std::move(error));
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
    clearLastResult();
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

void AppModel::setCache(const InputCache& cache)
{
    m_preferences->publishCache(cache);
}

QCoro::Task<bool> AppModel::resetIfSessionEnded(std::exception_ptr error)
{
    auto checking = m_account->resetIfSessionEnded(std::move(error));
    co_return co_await checking;
}

QCoro::Task<void> AppModel::requestMicrophoneAccess()
{
    auto requesting = m_preferences->requestMicrophoneAccess();
    co_await requesting;
}

QCoro::Task<void> AppModel::openPrivacySettings(QString anchor)
{
    auto opening = m_preferences->openPrivacySettings(std::move(anchor));
    co_await opening;
}

QCoro::Task<void> AppModel::openSoundSettings()
{
    auto opening = m_preferences->openSoundSettings();
    co_await opening;
}

void AppModel::openContactPage()
{
    m_preferences->openContactPage();
}

void AppModel::clearLastResult()
{
    if (m_expiry) {
        m_expiry->cancel();
        m_expiry.reset();
    }
    setLastResult(QString(), QString(), false);
}
