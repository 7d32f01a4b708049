// A dictation from the shortcut to the shown result or issue: the start preflight, finish, cancel,
// the translation of selected text, the failure path, and the expiries of kept input and of the
// last result. The job pipeline is in DictationSessionPipeline.cpp.

#include "dictation/DictationSession.h"

#include "dictation/AppJourneys.h"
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
#include "dictation/TextDelivery.h"
#include "platform/Clipboard.h"
#include "service/MacClientTelemetry.h"
#include "translation/TranslationModel.h"
#include "updates/AppUpdates.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>

#include <initializer_list>
#include <utility>

namespace {

// Packs an error code as an exception without throwing it, the form fail() takes.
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

// Takes over the recorder's current values before connecting to it, then hooks the session into
// the shortcut and the recorder. The destructor undoes these hooks.
DictationSession::DictationSession(AppModel& model) : QObject(&model), m_model(model)
{
    const AppModel::Services& services = model.m_services;
    m_microphoneActivity = services.recorder->activity();
    m_recordingElapsed = services.recorder->elapsed();
    connect(services.recorder.get(), &MacAudioRecorder::activityChanged, this, &DictationSession::followRecorder);
    connect(services.recorder.get(), &MacAudioRecorder::elapsedChanged, this, &DictationSession::followRecorder);

    // Read into the field directly: the setter would write it back.
    const QVariant storedShortcut = services.settings->value(AppModel::shortcutKey.toString());
    // A missing value or one of another type leaves the field's initial choice; a string that
    // names no known choice gives controlOption.
    if (storedShortcut.typeId() == QMetaType::QString) {
        m_shortcutChoice =
            shortcutChoiceFromRawValue(storedShortcut.toString()).value_or(ShortcutChoice::controlOption);
    }

    // The callbacks are stored in engines that may outlive the session, so they hold a guarded
    // pointer that turns null with it.
    const QPointer<DictationSession> self(this);
    GlobalShortcut& shortcut = *services.shortcut;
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

    MacAudioRecorder& recorder = *services.recorder;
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
}

DictationSession::~DictationSession()
{
    // The engines may outlive the session (they are shared with the composition root): their
    // callbacks must not reach it any more.
    const AppModel::Services& services = m_model.m_services;
    services.shortcut->onAction = nullptr;
    services.shortcut->onTranslateSelection = nullptr;
    services.recorder->onLimit = nullptr;
    services.recorder->onFailure = nullptr;
    // What the session started and still waits on (a job or its delivery, the expiry of a result or
    // of a kept input) ends with it instead of waiting on the clock for ever. A new generation
    // first: a job that ends inside the cancellation reports nothing.
    m_generation = QUuid::createUuid();
    cancelOperation();
    for (std::optional<CancellationSource>* expiry : {&m_expiry, &m_recoveryExpiry}) {
        if (*expiry) {
            // The field is emptied before the cancel, so code that resumes inside cancel() no
            // longer finds the source there.
            std::exchange(*expiry, std::nullopt)->cancel();
        }
    }

    // A recording kept for a retry holds the user's voice: it goes with the process instead of
    // waiting for the recorder's next start. Removed here and now, as nothing runs after the session.
    if (m_recovery && m_recovery->audio) {
        QFile::remove(*m_recovery->audio);
    }
    if (m_pendingSubmission && m_pendingSubmission->audio) {
        QFile::remove(*m_pendingSubmission->audio);
    }
}

// Published state.

void DictationSession::setShowInputFailure(bool show)
{
    if (m_showInputFailure == show) {
        return;
    }
    m_showInputFailure = show;
    emit showInputFailureChanged();
}

void DictationSession::setPracticeText(const QString& text)
{
    if (m_practiceText == text) {
        return;
    }
    m_practiceText = text;
    emit practiceTextChanged();
}

void DictationSession::setShowLastResult(bool show)
{
    setLastResult(m_lastText, m_lastTranscript, show);
}

void DictationSession::setPhase(DictationPhase phase)
{
    if (m_phase == phase) {
        return;
    }
    m_phase = phase;
    emit phaseChanged();
}

void DictationSession::setInputIssue(const std::optional<InputIssue>& issue)
{
    if (m_inputIssue == issue) {
        return;
    }
    m_inputIssue = issue;
    emit inputIssueChanged();
}

// The three fields change together under one signal, so a listener never sees a new text beside
// the old transcript.
void DictationSession::setLastResult(const QString& text, const QString& transcript, bool show)
{
    if (m_lastText == text && m_lastTranscript == transcript && m_showLastResult == show) {
        return;
    }
    m_lastText = text;
    m_lastTranscript = transcript;
    m_showLastResult = show;
    emit lastResultChanged();
}

void DictationSession::setShortcutChoice(ShortcutChoice choice)
{
    // Every assignment reaches the shortcut, which drops a gesture in progress.
    m_model.m_services.shortcut->setChoice(choice);
    m_model.m_services.settings->setValue(AppModel::shortcutKey.toString(), ::rawValue(choice));
    if (m_shortcutChoice != choice) {
        m_shortcutChoice = choice;
        emit shortcutChoiceChanged();
    }
}

bool DictationSession::shortcutSupported(ShortcutChoice choice) const
{
    return m_model.m_services.shortcut->supports(choice);
}

// The phase is tested as well as the copy, so preferences left from an earlier dictation are not
// reported as current.
std::optional<OutputLanguage> DictationSession::outputLanguage() const
{
    if (isBusy(m_phase) && m_sessionPreferences) {
        return m_sessionPreferences->output.language;
    }
    return std::nullopt;
}

// Serves both recorder signals. Each value is compared with the last published one, so a signal
// goes out only for what really changed.
void DictationSession::followRecorder()
{
    const MacAudioRecorder& recorder = *m_model.m_services.recorder;
    if (recorder.activity() != m_microphoneActivity) {
        m_microphoneActivity = recorder.activity();
        emit microphoneActivityChanged();
    }
    if (recorder.elapsed() != m_recordingElapsed) {
        m_recordingElapsed = recorder.elapsed();
        emit recordingElapsedChanged();
    }
}

void DictationSession::resetShortcutGesture()
{
    m_model.m_services.shortcut->reset();
}

void DictationSession::setShortcutActive(bool active)
{
    m_model.m_services.shortcut->setActive(active);
}

void DictationSession::copyText(const QString& text) const
{
    if (m_model.m_services.clipboard) {
        m_model.m_services.clipboard->setText(text);
    }
}

void DictationSession::copyLastText()
{
    copyText(m_lastText);
}

void DictationSession::copySupportDetails()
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

void DictationSession::clearLastResult()
{
    // The running timer is stopped first; otherwise it could later clear a newer result.
    if (m_expiry) {
        m_expiry->cancel();
        m_expiry.reset();
    }
    setLastResult(QString(), QString(), false);
}

// Counts each job once, and only one that came from a recording with a known start. The time runs
// from the start of the capture to this call, so it includes the processing: a start at 100.0 s
// and a call at 106.5 s give 6.5 s.
void DictationSession::recordProductivity(const QUuid& jobId, const QString& text, bool fromRecording)
{
    if (!fromRecording || !m_captureStartedAt || m_recordedJobs.contains(jobId)) {
        return;
    }
    m_recordedJobs.insert(jobId);
    // Measured on the continuous clock: the user setting the system time meanwhile changes nothing.
    const double seconds =
        std::chrono::duration<double>(m_model.m_services.clock->continuous() - *m_captureStartedAt).count();
    InputProductivity productivity = m_model.m_productivity;
    productivity.record(text, seconds);
    // The model is updated first because the value stored below is encoded from the model's own
    // copy. The key belongs to the user, so without one nothing is stored.
    m_model.setProductivity(productivity);
    if (const std::optional<QUuid>& user = m_model.account()->userID()) {
        m_model.m_services.settings->setValue(AppModel::metricsKey(*user), m_model.m_productivity.encode());
    }
}

// Dictation control.

void DictationSession::handleShortcutAction(DictationGesture::Action action)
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

// Decides what a press means while the input guide is open: it is noted in the shortcut step,
// starts a practice dictation in the practice step, and is dropped in the others.
void DictationSession::startFromShortcut()
{
    if (!m_model.m_inputJourney) {
        startDictation(false);
        return;
    }
    switch (m_model.m_inputJourney->step) {
    case InputJourney::Step::shortcut: {
        // The guide only wants to see the shortcut pressed; nothing is recorded.
        InputJourney journey = *m_model.m_inputJourney;
        journey.shortcutDetected = true;
        m_model.setInputJourney(journey);
        // The press started no recording, so its gesture is dropped instead of going on to a
        // finish.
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

// Checks what can be decided at once, then hands over to startDictationChecked() for the
// permissions. A refusal before the busy test also drops the shortcut's gesture; a start during a
// running dictation is ignored and leaves that gesture alone.
void DictationSession::startDictation(bool practice)
{
    if (m_model.m_productJourney || m_model.account()->accountBusy()) {
        resetShortcutGesture();
        return;
    }
    if (m_model.m_services.translations->isActive()) {
        resetShortcutGesture();
        m_model.setMessage(DictationTexts::localized(
            QT_TRANSLATE_NOOP("Dictation", "Stop live translation before starting voice input.")));
        return;
    }
    // A start whose permission check still runs counts as a dictation in progress.
    if (isBusy(m_phase) || m_preflight == m_generation || m_model.m_services.updates->installing()) {
        return;
    }
    // Input kept from a failed dictation is given up for the new one. The reset renews the
    // generation, so it must come before the preflight mark below is set.
    if (m_pendingSubmission || m_recovery) {
        resetDictation();
    }
    m_model.setMessage(std::nullopt);
    setInputIssue(std::nullopt);
    if (!m_model.account()->userID()) {
        resetShortcutGesture();
        m_model.setPage(AppModel::Page::account);
        emit m_model.windowRequested();
        return;
    }
    // A permission check is running while this equals the current generation. A reset therefore
    // ends the check just by renewing the generation.
    m_preflight = m_generation;
    m_finishAfterPreflight = false;
    m_model.publishDerived();
    auto checking = startDictationChecked(practice, m_generation);
    Q_UNUSED(checking);
}

QCoro::Task<void> DictationSession::startDictationChecked(bool practice, QUuid generation)
{
    const QPointer<DictationSession> self(this);
    auto refreshing = m_model.refreshPermissions();
    co_await refreshing;
    // A reset (or a sign-out) during the check abandons this start.
    if (!self || m_generation != generation || m_preflight != generation) {
        co_return;
    }
    // The check is over; from here the phase tells whether a dictation runs.
    m_preflight.reset();
    // Published once the start has gone on to what follows the check (recording, the guide or an
    // issue): a start that goes on to record never shows translation as startable in between.
    const auto published = qScopeGuard([this] { m_model.publishDerived(); });

    if (!m_model.m_inputJourney && !m_model.inputGuideCompleted()) {
        // The first dictation of a user always goes through the guide.
        m_model.m_journeys->startInputJourney(false);
        emit m_model.windowRequested();
        co_return;
    }
    // The first missing requirement is the one shown. The phase is not busy yet, so fail() files
    // it under preparation.
    if (!m_model.m_microphoneAllowed) {
        fail(failure("INPUT_MICROPHONE_PERMISSION"));
        co_return;
    }
    if (!m_model.m_accessibilityAllowed) {
        fail(failure("INPUT_ACCESSIBILITY_PERMISSION"));
        co_return;
    }
    if (!m_model.m_shortcutAvailable) {
        fail(failure("INPUT_SHORTCUT_UNAVAILABLE"));
        co_return;
    }

    m_practice = practice;
    // The output language and language hints of this dictation, fixed until it ends.
    m_sessionPreferences = m_model.preferences()->cache().preferences.preferences;
    clearLastResult();
    // Tasks started from here carry this id and compare it after each wait; a changed id tells
    // them that their dictation is over.
    m_generation = QUuid::createUuid();
    // A finish that came while the permissions were checked ends the recording as soon as it runs.
    m_finishAfterPreparation = m_finishAfterPreflight;
    // Set before prepareCapture() is called, because a QCoro task runs at once up to its first
    // suspension and a finish arriving meanwhile is judged by the phase.
    setPhase(DictationPhase::preparing);
    setShortcutActive(true);
    emit m_model.presentationChanged();

    auto capturing = prepareCapture(m_generation, startOperation());
    Q_UNUSED(capturing);
}

// Finds where the text will go, then starts the recorder. Each wait may outlast the dictation, so
// the state is tested again after it, before a member is used or changed.
QCoro::Task<void> DictationSession::prepareCapture(QUuid generation, CancellationToken token)
{
    const QPointer<DictationSession> self(this);
    const std::shared_ptr<TextDelivery> delivery = m_model.m_services.delivery;
    // The pointer is tested first: the members cannot be read once the session is gone.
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
        // A practice dictation looks for no destination, so an empty one counts as a failure only
        // outside practice.
        if (!m_practice) {
            auto resolving = delivery->resolveDestination(application, token);
            destination = co_await resolving;
        }
    } catch (const CancellationError&) {
        // The code that cancelled has already set the new state, so there is nothing to show.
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

    // A local owner keeps the recorder alive across the wait even if the session is destroyed.
    const std::shared_ptr<MacAudioRecorder> recorder = m_model.m_services.recorder;
    try {
        auto starting = recorder->start();
        co_await starting;
    } catch (const CancellationError&) {
        co_return;
    } catch (...) {
        if (!stale()) {
            // The stage is given here because the phase is still preparing, from which
            // derivedStage() would say preparation.
            fail(std::current_exception(), InputIssue::Stage::recording);
        }
        co_return;
    }
    // The recorder came up for a dictation already abandoned, possibly after that reset had called
    // discard, so it is discarded again.
    if (stale()) {
        if (self) {
            discardRecording();
        }
        co_return;
    }
    m_captureStartedAt = m_model.m_services.clock->continuous();
    setPhase(DictationPhase::listening);
    emit m_model.presentationChanged();
    if (m_model.account()->userID()) {
        // The session is renewed while the user speaks, not when the upload waits for it.
        auto warming = warmCredentials(*m_model.account()->userID());
        Q_UNUSED(warming);
    }
    // The key was released during the preparation. This must follow the change to listening: in
    // the preparing phase finishDictation() would only set the flag again.
    if (m_finishAfterPreparation) {
        finishDictation();
    }
}

// The API object lives in this coroutine for the whole wait, and no member is read after it, so
// the session may end meanwhile.
QCoro::Task<void> DictationSession::warmCredentials(QUuid user)
{
    const InputAPI api = m_model.account()->makeAPI(user);
    auto preparing = api.prepareCredentials();
    co_await preparing;
}

// Called for the key's release and for the recorder's limit. A finish that comes before the
// recording runs is remembered: during the permission check in one flag, during the preparation in
// another, which startDictationChecked() sets from the first.
void DictationSession::finishDictation()
{
    switch (m_phase) {
    case DictationPhase::preparing:
        m_finishAfterPreparation = true;
        return;
    case DictationPhase::listening: {
        // The phase stays listening while the recorder stops, so a release right after the limit
        // would otherwise stop the same recording twice.
        if (m_finishing == m_generation) {
            return;
        }
        m_finishing = m_generation;
        auto finishing = finishRecording(m_generation);
        Q_UNUSED(finishing);
        return;
    }
    default:
        // During the permission check the phase is not busy yet; only this mark tells that a start
        // is under way.
        if (m_preflight == m_generation) {
            m_finishAfterPreflight = true;
        }
        return;
    }
}

// Stops the recorder and passes its file to submit(). On each way out that does not submit a file,
// that file is removed here.
QCoro::Task<void> DictationSession::finishRecording(QUuid generation)
{
    const QPointer<DictationSession> self(this);
    resetShortcutGesture();
    const std::shared_ptr<Clock> clock = m_model.m_services.clock;
    // Taken before the recorder stops, so the measured latency includes finishing the audio file.
    m_inputFinishedAt = InputPerformance::now(*clock);

    const std::shared_ptr<MacAudioRecorder> recorder = m_model.m_services.recorder;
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
    // The recorder gave no file although the dictation is still current, so this is shown as a
    // failure.
    if (!file) {
        fail(failure("INPUT_AUDIO_UNAVAILABLE"));
        co_return;
    }
    if (recorder->elapsed() < shortestRecordingSeconds) {
        // A touch of the shortcut, not a dictation: nothing is sent and nothing is shown.
        removeFile(*file);
        setPhase(DictationPhase::idle);
        setShortcutActive(false);
        emit m_model.presentationChanged();
        co_return;
    }
    InputPerformance::logSince("audio_finalize", std::nullopt, m_inputFinishedAt, *clock);
    submit(std::nullopt, *file);
}

// Abandons whatever is under way or kept and returns to idle. The generation changes before
// anything is cancelled, so a task that resumes inside the cancel already finds itself stale.
void DictationSession::resetDictation()
{
    m_captureStartedAt.reset();
    // Every task of the abandoned dictation now finds its generation stale and drops its result.
    m_generation = QUuid::createUuid();
    cancelOperation();
    discardRecording();
    resetShortcutGesture();
    setShortcutActive(false);
    // Must run before the request id is cleared below, which discardKeptInput() does too;
    // afterwards the service could not be told which job to cancel.
    if (m_model.account()->userID() && m_clientRequestID) {
        // Fire and forget: its outcome cannot change the session.
        const InputAPI api = m_model.account()->makeAPI(*m_model.account()->userID());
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
    m_model.publishDerived();
    emit m_model.presentationChanged();
}

void DictationSession::cancelOperation()
{
    if (m_operation) {
        m_operation->cancel();
        m_operation.reset();
    }
}

// Cancels the operation before it, so capture and submission never both hold a live token: the one
// taken in submit() ends the one the capture was given.
CancellationToken DictationSession::startOperation()
{
    cancelOperation();
    CancellationSource operation;
    m_operation = operation;
    return operation.token();
}

void DictationSession::discardRecording()
{
    auto discarding = m_model.m_services.recorder->discard();
    Q_UNUSED(discarding);
}

// Ignored without a message while a guide, a dictation, its permission check or an update is
// running.
void DictationSession::translateSelection()
{
    if (m_model.m_productJourney || m_model.m_inputJourney || isBusy(m_phase) || m_preflight == m_generation ||
        m_model.m_services.updates->installing()) {
        return;
    }
    // The reset renews the generation, so it comes before the generation is passed on below.
    if (m_pendingSubmission || m_recovery) {
        resetDictation();
    }
    auto translating = translateSelectionIn(m_generation);
    Q_UNUSED(translating);
}

// Reads the selection of the focused place and submits it as text, with no recording. The
// generation is renewed only when there is a selection and a signed-in user, just before the
// submission.
QCoro::Task<void> DictationSession::translateSelectionIn(QUuid generation)
{
    const QPointer<DictationSession> self(this);
    const std::shared_ptr<TextDelivery> delivery = m_model.m_services.delivery;
    auto reading = delivery->currentDestination();
    const std::optional<TextDestination> destination = co_await reading;
    // A dictation that started or a reset that came meanwhile wins.
    if (!self || m_generation != generation || isBusy(m_phase) || m_preflight == m_generation) {
        co_return;
    }
    // Set before the checks below, so the session already describes this translation and not the
    // dictation before it, even if it fails.
    m_destination = destination;
    m_practice = false;
    m_sessionPreferences = m_model.preferences()->cache().preferences.preferences;
    if (!destination || !destination->selectedText || destination->selectedText->isEmpty()) {
        fail(failure("INPUT_SELECTION_REQUIRED"));
        co_return;
    }
    if (!m_model.account()->userID()) {
        m_model.setPage(AppModel::Page::account);
        emit m_model.windowRequested();
        co_return;
    }
    // There is no recording to finish, so the latency counts from the moment the selection was
    // read.
    m_inputFinishedAt = InputPerformance::now(*m_model.m_services.clock);
    clearLastResult();
    m_generation = QUuid::createUuid();
    m_model.publishDerived();
    submit(*destination->selectedText, std::nullopt);
}

// Takes over a text or an audio file, and from here the session looks after the file: it is
// removed at once when nobody is signed in, and otherwise kept as the pending submission.
void DictationSession::submit(std::optional<QString> text, std::optional<QString> audio)
{
    if (!m_model.account()->userID()) {
        if (audio) {
            removeFile(*audio);
        }
        fail(failure("INPUT_SIGN_IN_REQUIRED"));
        return;
    }
    // Stored before the job runs, because a failure looks here for the input to keep for a retry.
    m_pendingSubmission = PendingSubmission{std::move(text), std::move(audio)};
    // On a retry the timer of the kept input may still run; it would remove the recording in the
    // middle of its upload.
    if (m_recoveryExpiry) {
        m_recoveryExpiry->cancel();
        m_recoveryExpiry.reset();
    }
    setInputIssue(std::nullopt);
    setPhase(DictationPhase::processing);
    setShortcutActive(true);
    emit m_model.presentationChanged();

    // Started last, since the task runs at once up to its first wait and needs the phase and the
    // pending submission in place.
    auto running = runSubmission(m_generation, startOperation(), *m_model.account()->userID(),
                                 m_pendingSubmission->text, m_pendingSubmission->audio);
    Q_UNUSED(running);
}

// Reads the stage of a failure from the phase, so it must be called before the phase changes to
// failed.
InputIssue::Stage DictationSession::derivedStage() const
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

// Entry for failures of every stage. The stage is fixed at once, because the phase may change
// during the session check. A refresh error is first checked for an ended session; others are
// shown directly.
void DictationSession::fail(std::exception_ptr error, std::optional<InputIssue::Stage> stage)
{
    const InputIssue::Stage at = stage.value_or(derivedStage());
    if (errorAs<WrenikRefreshError>(error)) {
        auto checking = failAfterSessionCheck(std::move(error), at, m_generation);
        Q_UNUSED(checking);
        return;
    }
    showFailure(error, at);
}

QCoro::Task<void> DictationSession::failAfterSessionCheck(std::exception_ptr error, InputIssue::Stage stage,
                                                          QUuid generation)
{
    const QPointer<DictationSession> self(this);
    auto checking = m_model.account()->resetIfSessionEnded(error);
    const bool ended = co_await checking;
    // An ended session signs the user out without an issue; a dictation reset meanwhile shows none.
    if (!self || ended || m_generation != generation) {
        co_return;
    }
    showFailure(error, stage);
}

// Ends the dictation in the failed phase and publishes its issue. The order matters: input that
// this kind of failure does not keep is dropped first, so that retainedInput then tells what is
// really left.
void DictationSession::showFailure(std::exception_ptr error, InputIssue::Stage stage)
{
    InputIssue issue(error, stage);
    discardRecording();
    setPhase(DictationPhase::failed);
    setShortcutActive(false);
    resetShortcutGesture();
    m_model.setMessage(std::nullopt);
    if (!issue.keepsInput()) {
        discardKeptInput();
    }
    // Asked for now instead of taken from the kind of failure: a recording whose file is gone
    // gives false, and no expiry is started.
    issue.retainedInput = hasKeptInput();
    setInputIssue(issue);

    std::optional<QString> requestID;
    if (const auto failed = errorAs<InputFailure>(error)) {
        requestID = failed->requestID;
    }
    // Cleared even when there is no telemetry, so the support details never name the event of an
    // earlier failure.
    m_inputTelemetryID.reset();
    if (m_model.m_services.telemetry) {
        m_inputTelemetryID = m_model.m_services.telemetry->recordInputFailure(issue, requestID);
    }

    if (m_recoveryExpiry) {
        m_recoveryExpiry->cancel();
        m_recoveryExpiry.reset();
    }
    // Kept input has a limited life. The generation goes along, so a later reset makes the timer
    // stale as well as cancelling it.
    if (issue.retainedInput) {
        CancellationSource expiry;
        m_recoveryExpiry = expiry;
        auto expiring = expireKeptInput(m_generation, expiry.token());
        Q_UNUSED(expiring);
    }
    emit m_model.presentationChanged();
}

// Waits out the lifetime, then removes the kept input and tells the issue so. A cancelled or
// failed wait changes nothing.
QCoro::Task<void> DictationSession::expireKeptInput(QUuid generation, CancellationToken token)
{
    const QPointer<DictationSession> self(this);
    const std::shared_ptr<Clock> clock = m_model.m_services.clock;
    try {
        auto sleeping = clock->sleepFor(keptInputLifetime, token);
        co_await sleeping;
    } catch (...) {
        co_return;
    }
    // In another phase the input is in use again, for example by a retry that is processing, and
    // must stay.
    if (!self || token.isCancelled() || m_generation != generation || m_phase != DictationPhase::failed) {
        co_return;
    }
    discardKeptInput();
    if (m_inputIssue) {
        // Changed on a copy and set through the setter, which compares the two and signals the
        // difference.
        InputIssue issue = *m_inputIssue;
        issue.retainedInput = false;
        setInputIssue(issue);
    }
}

// Starts the lifetime of the last result anew: a timer still running for an earlier one is
// cancelled first, so it cannot cut this one short.
void DictationSession::scheduleResultExpiry()
{
    if (m_expiry) {
        m_expiry->cancel();
    }
    CancellationSource expiry;
    m_expiry = expiry;
    auto expiring = expireResult(expiry.token());
    Q_UNUSED(expiring);
}

// Needs no generation: a new dictation or translation calls clearLastResult(), which cancels this
// token.
QCoro::Task<void> DictationSession::expireResult(CancellationToken token)
{
    const QPointer<DictationSession> self(this);
    const std::shared_ptr<Clock> clock = m_model.m_services.clock;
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
    // An issue of the delivery stage concerns the text that has just been cleared and goes with
    // it. Issues of other stages stay.
    if (m_inputIssue && m_inputIssue->stage == InputIssue::Stage::delivery) {
        setInputIssue(std::nullopt);
        setShowInputFailure(false);
    }
    // Only the phases that show a finished result return to idle; a failed or running dictation
    // keeps its phase.
    if (m_phase == DictationPhase::needsPaste || m_phase == DictationPhase::delivered) {
        setPhase(DictationPhase::idle);
        emit m_model.presentationChanged();
    }
}

void DictationSession::recorderFailed(std::exception_ptr error)
{
    // The reset comes first and renews the generation, so a capture task still waiting on the
    // recorder goes stale and does not report a second failure.
    resetDictation();
    fail(std::move(error));
}

// Removes the recordings kept for a retry and forgets the request they belong to. The files are
// deleted in the background; the session's state is clear at once.
void DictationSession::discardKeptInput()
{
    if (m_recoveryExpiry) {
        m_recoveryExpiry->cancel();
        m_recoveryExpiry.reset();
    }
    QStringList files;
    if (m_recovery && m_recovery->audio) {
        files.append(*m_recovery->audio);
    }
    // Recovery and pending submission may name the same recording, which is then listed once.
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

// Tells whether a retry would have something to send. For a recording the disk is asked, since its
// file can vanish while the session still holds the path; a text must not be empty.
bool DictationSession::hasKeptInput() const
{
    if (!m_pendingSubmission) {
        return false;
    }
    if (m_pendingSubmission->audio) {
        return QFileInfo::exists(*m_pendingSubmission->audio);
    }
    return m_pendingSubmission->text && !m_pendingSubmission->text->isEmpty();
}
