// The dictation control of the central model: the shortcut's actions, the start preflight, finish,
// cancel, the translation of selected text, the failure path, the permission refresh, the guide
// and the tour, and the expiries of kept input and of the last result.

#include "dictation/AppModel.h"

#include "core/Background.h"
#include "core/CancellationError.h"
#include "core/DictationTexts.h"
#include "core/ErrorAs.h"
#include "core/InputFailure.h"
#include "core/InputPerformance.h"
#include "core/WrenikRefreshError.h"
#include "dictation/GlobalShortcut.h"
#include "dictation/MacAudioRecorder.h"
#include "platform/MicrophonePermission.h"
#include "service/MacClientTelemetry.h"
#include "store/InputCredentialStore.h"
#include "translation/TranslationModel.h"
#include "updates/AppUpdates.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>

namespace {

std::exception_ptr failure(const char* code)
{
    return std::make_exception_ptr(InputFailure(QString::fromLatin1(code)));
}

// Best effort: a recording nobody will send is removed off the UI thread, and a failure to remove
// it changes nothing (the recorder's next start clears its folder anyway).
void removeFile(const QString& path)
{
    auto removing = Background::run([path] { QFile::remove(path); });
    Q_UNUSED(removing);
}

} // namespace

void AppModel::handleShortcutAction(DictationGesture::Action action)
{
    switch (action) {
    case DictationGesture::Action::start:
        startFromShortcut();
        return;
    case DictationGesture::Action::finish:
        finishDictation();
        return;
    case DictationGesture::Action::cancel:
        resetDictation();
        return;
    }
}

void AppModel::startFromShortcut()
{
    if (!m_inputJourney) {
        startDictation(false);
        return;
    }
    switch (m_inputJourney->step) {
    case InputJourney::Step::shortcut: {
        // The guide only wants to see the shortcut pressed; nothing is recorded.
        InputJourney journey = *m_inputJourney;
        journey.shortcutDetected = true;
        setInputJourney(journey);
        resetShortcutGesture();
        return;
    }
    case InputJourney::Step::practice:
        startDictation(true);
        return;
    default:
        resetShortcutGesture();
        return;
    }
}

void AppModel::startDictation(bool practice)
{
    if (m_productJourney || m_accountBusy) {
        resetShortcutGesture();
        return;
    }
    if (m_services.translations->isActive()) {
        resetShortcutGesture();
        setMessage(DictationTexts::localized(
            QT_TRANSLATE_NOOP("Dictation", "Stop live translation before starting voice input.")));
        return;
    }
    // A start whose permission check still runs counts as a dictation in progress.
    if (isBusy(m_phase) || m_preflight == m_generation || m_services.updates->installing()) {
        return;
    }
    if (m_pendingSubmission || m_recovery) {
        resetDictation();
    }
    setMessage(std::nullopt);
    setInputIssue(std::nullopt);
    if (!m_userID) {
        resetShortcutGesture();
        setPage(Page::account);
        emit windowRequested();
        return;
    }
    m_preflight = m_generation;
    m_finishAfterPreflight = false;
    publishDerived();
    auto checking = startDictationChecked(practice, m_generation);
    Q_UNUSED(checking);
}

QCoro::Task<void> AppModel::startDictationChecked(bool practice, QUuid generation)
{
    const QPointer<AppModel> self(this);
    auto refreshing = refreshPermissions();
    co_await refreshing;
    // A reset (or a sign-out) during the check abandons this start.
    if (!self || m_generation != generation || m_preflight != generation) {
        co_return;
    }
    m_preflight.reset();
    // Published once the start has gone on to what follows the check (recording, the guide or an
    // issue): a start that goes on to record never shows translation as startable in between.
    const auto published = qScopeGuard([this] { publishDerived(); });

    if (!m_inputJourney && !inputGuideCompleted()) {
        // The first dictation of a user always goes through the guide.
        m_journeys->startInputJourney(false);
        emit windowRequested();
        co_return;
    }
    if (!m_microphoneAllowed) {
        fail(failure("INPUT_MICROPHONE_PERMISSION"));
        co_return;
    }
    if (!m_accessibilityAllowed) {
        fail(failure("INPUT_ACCESSIBILITY_PERMISSION"));
        co_return;
    }
    if (!m_shortcutAvailable) {
        fail(failure("INPUT_SHORTCUT_UNAVAILABLE"));
        co_return;
    }

    m_practice = practice;
    // The output language and language hints of this dictation, fixed until it ends.
    m_sessionPreferences = m_cache.preferences.preferences;
    clearLastResult();
    m_generation = QUuid::createUuid();
    // A finish that came while the permissions were checked ends the recording as soon as it runs.
    m_finishAfterPreparation = m_finishAfterPreflight;
    setPhase(DictationPhase::preparing);
    setShortcutActive(true);
    emit presentationChanged();

    cancelOperation();
    CancellationSource operation;
    m_operation = operation;
    auto capturing = prepareCapture(m_generation, operation.token());
    Q_UNUSED(capturing);
}

QCoro::Task<void> AppModel::prepareCapture(QUuid generation, CancellationToken token)
{
    const QPointer<AppModel> self(this);
    const std::shared_ptr<TextDelivery> delivery = m_services.delivery;
    const auto stale = [&] { return !self || m_generation != generation || token.isCancelled(); };

    std::optional<TextDelivery::Application> application;
    std::optional<TextDestination> destination;
    try {
        // The application that had the focus when the dictation began.
        auto finding = delivery->frontmostApplication();
        application = co_await finding;
        if (stale()) {
            co_return;
        }
        if (!m_practice) {
            auto resolving = delivery->resolveDestination(application, token);
            destination = co_await resolving;
        }
    } catch (const CancellationError&) {
        co_return;
    } catch (...) {
        if (!stale()) {
            fail(std::current_exception());
        }
        co_return;
    }
    if (stale()) {
        co_return;
    }
    m_destination = destination;
    if (!m_practice && !destination) {
        auto explaining = delivery->destinationFailure(application);
        const InputFailure reason = co_await explaining;
        if (!stale()) {
            fail(std::make_exception_ptr(reason));
        }
        co_return;
    }

    const std::shared_ptr<MacAudioRecorder> recorder = m_services.recorder;
    try {
        auto starting = recorder->start();
        co_await starting;
    } catch (const CancellationError&) {
        co_return;
    } catch (...) {
        if (!stale()) {
            fail(std::current_exception(), InputIssue::Stage::recording);
        }
        co_return;
    }
    if (stale()) {
        if (self) {
            discardRecording();
        }
        co_return;
    }
    m_captureStartedAt = m_services.clock->continuous();
    setPhase(DictationPhase::listening);
    emit presentationChanged();
    if (m_userID) {
        // The session is renewed while the user speaks, not when the upload waits for it.
        auto warming = warmCredentials(*m_userID);
        Q_UNUSED(warming);
    }
    if (m_finishAfterPreparation) {
        finishDictation();
    }
}

QCoro::Task<void> AppModel::warmCredentials(QUuid user)
{
    const InputAPI api = makeAPI(user);
    auto preparing = api.prepareCredentials();
    co_await preparing;
}

void AppModel::finishDictation()
{
    switch (m_phase) {
    case DictationPhase::preparing:
        m_finishAfterPreparation = true;
        return;
    case DictationPhase::listening: {
        if (m_finishing == m_generation) {
            return;
        }
        m_finishing = m_generation;
        auto finishing = finishRecording(m_generation);
        Q_UNUSED(finishing);
        return;
    }
    default:
        if (m_preflight == m_generation) {
            m_finishAfterPreflight = true;
        }
        return;
    }
}

QCoro::Task<void> AppModel::finishRecording(QUuid generation)
{
    const QPointer<AppModel> self(this);
    resetShortcutGesture();
    const std::shared_ptr<Clock> clock = m_services.clock;
    m_inputFinishedAt = InputPerformance::now(*clock);

    const std::shared_ptr<MacAudioRecorder> recorder = m_services.recorder;
    auto stopping = recorder->stop();
    const std::optional<QString> file = co_await stopping;
    if (!self || m_generation != generation) {
        // The dictation was abandoned while its recording was finished.
        if (file) {
            removeFile(*file);
        }
        co_return;
    }
    m_finishing.reset();
    if (!file) {
        fail(failure("INPUT_AUDIO_UNAVAILABLE"));
        co_return;
    }
    if (recorder->elapsed() < shortestRecordingSeconds) {
        // A touch of the shortcut, not a dictation: nothing is sent and nothing is shown.
        removeFile(*file);
        setPhase(DictationPhase::idle);
        setShortcutActive(false);
        emit presentationChanged();
        co_return;
    }
    InputPerformance::logSince("audio_finalize", std::nullopt, m_inputFinishedAt, *clock);
    submit(std::nullopt, *file);
}

void AppModel::resetDictation()
{
    m_captureStartedAt.reset();
    // Every task of the abandoned dictation now finds its generation stale and drops its result.
    m_generation = QUuid::createUuid();
    cancelOperation();
    discardRecording();
    resetShortcutGesture();
    setShortcutActive(false);
    if (m_userID && m_clientRequestID) {
        // Fire and forget: its outcome cannot change the model.
        const InputAPI api = makeAPI(*m_userID);
        auto cancelling = api.cancelJobForClientRequest(*m_clientRequestID);
        Q_UNUSED(cancelling);
    }
    m_clientRequestID.reset();
    discardKeptInput();
    setInputIssue(std::nullopt);
    m_inputTelemetryID.reset();
    setShowInputFailure(false);
    setPhase(DictationPhase::idle);
    // The new generation ends a start whose permission check was running.
    publishDerived();
    emit presentationChanged();
}

void AppModel::cancelOperation()
{
    if (m_operation) {
        m_operation->cancel();
        m_operation.reset();
    }
}

void AppModel::discardRecording()
{
    auto discarding = m_services.recorder->discard();
    Q_UNUSED(discarding);
}

void AppModel::translateSelection()
{
    if (m_productJourney || m_inputJourney || isBusy(m_phase) || m_preflight == m_generation ||
        m_services.updates->installing()) {
        return;
    }
    if (m_pendingSubmission || m_recovery) {
        resetDictation();
    }
    auto translating = translateSelectionIn(m_generation);
    Q_UNUSED(translating);
}

QCoro::Task<void> AppModel::translateSelectionIn(QUuid generation)
{
    const QPointer<AppModel> self(this);
    const std::shared_ptr<TextDelivery> delivery = m_services.delivery;
    auto reading = delivery->currentDestination();
    const std::optional<TextDestination> destination = co_await reading;
    // A dictation that started or a reset that came meanwhile wins.
    if (!self || m_generation != generation || isBusy(m_phase) || m_preflight == m_generation) {
        co_return;
    }
    m_destination = destination;
    m_practice = false;
    m_sessionPreferences = m_cache.preferences.preferences;
    if (!destination || !destination->selectedText || destination->selectedText->isEmpty()) {
        fail(failure("INPUT_SELECTION_REQUIRED"));
        co_return;
    }
    if (!m_userID) {
        setPage(Page::account);
        emit windowRequested();
        co_return;
    }
    m_inputFinishedAt = InputPerformance::now(*m_services.clock);
    clearLastResult();
    m_generation = QUuid::createUuid();
    publishDerived();
    submit(*destination->selectedText, std::nullopt);
}

void AppModel::submit(std::optional<QString> text, std::optional<QString> audio)
{
    if (!m_userID) {
        if (audio) {
            removeFile(*audio);
        }
        fail(failure("INPUT_SIGN_IN_REQUIRED"));
        return;
    }
    m_pendingSubmission = PendingSubmission{std::move(text), std::move(audio)};
    if (m_recoveryExpiry) {
        m_recoveryExpiry->cancel();
        m_recoveryExpiry.reset();
    }
    setInputIssue(std::nullopt);
    setPhase(DictationPhase::processing);
    setShortcutActive(true);
    emit presentationChanged();

    cancelOperation();
    CancellationSource operation;
    m_operation = operation;
    auto running = runSubmission(m_generation, operation.token(), *m_userID, m_pendingSubmission->text,
                                 m_pendingSubmission->audio);
    Q_UNUSED(running);
}

InputIssue::Stage AppModel::derivedStage() const
{
    switch (m_phase) {
    case DictationPhase::processing:
        return InputIssue::Stage::processing;
    case DictationPhase::listening:
        return InputIssue::Stage::recording;
    default:
        return InputIssue::Stage::preparation;
    }
}

void AppModel::fail(std::exception_ptr error, std::optional<InputIssue::Stage> stage)
{
    const InputIssue::Stage at = stage.value_or(derivedStage());
    if (errorAs<WrenikRefreshError>(error)) {
        auto checking = failAfterSessionCheck(std::move(error), at, m_generation);
        Q_UNUSED(checking);
        return;
    }
    showFailure(error, at);
}

QCoro::Task<void> AppModel::failAfterSessionCheck(std::exception_ptr error, InputIssue::Stage stage, QUuid generation)
{
    const QPointer<AppModel> self(this);
    auto checking = resetIfSessionEnded(error);
    const bool ended = co_await checking;
    // An ended session signs the user out without an issue; a dictation reset meanwhile shows none.
    if (!self || ended || m_generation != generation) {
        co_return;
    }
    showFailure(error, stage);
}

void AppModel::showFailure(std::exception_ptr error, InputIssue::Stage stage)
{
    InputIssue issue(error, stage);
    discardRecording();
    setPhase(DictationPhase::failed);
    setShortcutActive(false);
    resetShortcutGesture();
    setMessage(std::nullopt);
    if (!issue.keepsInput()) {
        discardKeptInput();
    }
    issue.retainedInput = hasKeptInput();
    setInputIssue(issue);

    std::optional<QString> requestID;
    if (const auto failed = errorAs<InputFailure>(error)) {
        requestID = failed->requestID;
    }
    m_inputTelemetryID.reset();
    if (m_services.telemetry) {
        m_inputTelemetryID = m_services.telemetry->recordInputFailure(issue, requestID);
    }

    if (m_recoveryExpiry) {
        m_recoveryExpiry->cancel();
        m_recoveryExpiry.reset();
    }
    if (issue.retainedInput) {
        CancellationSource expiry;
        m_recoveryExpiry = expiry;
        auto expiring = expireKeptInput(m_generation, expiry.token());
        Q_UNUSED(expiring);
    }
    emit presentationChanged();
}

QCoro::Task<void> AppModel::expireKeptInput(QUuid generation, CancellationToken token)
{
    const QPointer<AppModel> self(this);
    const std::shared_ptr<Clock> clock = m_services.clock;
    try {
        auto sleeping = clock->sleepFor(keptInputLifetime, token);
        co_await sleeping;
    } catch (...) {
        co_return;
    }
    if (!self || token.isCancelled() || m_generation != generation || m_phase != DictationPhase::failed) {
        co_return;
    }
    discardKeptInput();
    if (m_inputIssue) {
        InputIssue issue = *m_inputIssue;
        issue.retainedInput = false;
        setInputIssue(issue);
    }
}

void AppModel::scheduleResultExpiry()
{
    if (m_expiry) {
        m_expiry->cancel();
    }
    CancellationSource expiry;
    m_expiry = expiry;
    auto expiring = expireResult(expiry.token());
    Q_UNUSED(expiring);
}

QCoro::Task<void> AppModel::expireResult(CancellationToken token)
{
    const QPointer<AppModel> self(this);
    const std::shared_ptr<Clock> clock = m_services.clock;
    try {
        auto sleeping = clock->sleepFor(resultLifetime, token);
        co_await sleeping;
    } catch (...) {
        co_return;
    }
    if (!self || token.isCancelled()) {
        co_return;
    }
    clearLastResult();
    if (m_inputIssue && m_inputIssue->stage == InputIssue::Stage::delivery) {
        setInputIssue(std::nullopt);
        setShowInputFailure(false);
    }
    if (m_phase == DictationPhase::needsPaste || m_phase == DictationPhase::delivered) {
        setPhase(DictationPhase::idle);
        emit presentationChanged();
    }
}

void AppModel::recorderFailed(std::exception_ptr error)
{
    resetDictation();
    fail(std::move(error));
}

void AppModel::discardKeptInput()
{
    if (m_recoveryExpiry) {
        m_recoveryExpiry->cancel();
        m_recoveryExpiry.reset();
    }
    QStringList files;
    if (m_recovery && m_recovery->audio) {
        files.append(*m_recovery->audio);
    }
    if (m_pendingSubmission && m_pendingSubmission->audio && !files.contains(*m_pendingSubmission->audio)) {
        files.append(*m_pendingSubmission->audio);
    }
    for (const QString& file : files) {
        removeFile(file);
    }
    m_recovery.reset();
    m_pendingSubmission.reset();
    m_clientRequestID.reset();
}

bool AppModel::hasKeptInput() const
{
    if (!m_pendingSubmission) {
        return false;
    }
    if (m_pendingSubmission->audio) {
        return QFileInfo::exists(*m_pendingSubmission->audio);
    }
    return m_pendingSubmission->text && !m_pendingSubmission->text->isEmpty();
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
    if (!inputPermissionsReady() && (m_phase == DictationPhase::preparing || m_phase == DictationPhase::listening)) {
        resetDictation();
    }
}
