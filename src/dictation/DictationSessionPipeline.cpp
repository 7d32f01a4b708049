// The job pipeline of the dictation session: the upload of a recording or a text, the one lookup of its
// job, the result, the delivery into the text field and its receipt, the input kept for a retry,
// and the button of the shown issue.

#include "dictation/DictationSession.h"

#include "dictation/AppJourneys.h"
#include "dictation/AppModel.h"

#include "core/CancellationError.h"
#include "core/InputFailure.h"
#include "core/InputPerformance.h"
#include "dictation/DictationJob.h"
#include "dictation/GlobalShortcut.h"
#include "service/MacClientTelemetry.h"
#include "service/MacIdentity.h"
#include "store/InputRepository.h"
#include "updates/AppUpdates.h"

#include <QSettings>

// Takes a finished recording or text from the cached preferences to a service job and on to the
// target field. runSubmission builds the request and stores it in m_recovery before performJob
// uses the network; runRetry hands such a Recovery to the same performJob, so both paths share one
// sequence. The session can be reset or destroyed at any co_await, so performJob and runSubmission
// compare their generation with m_generation before they go on to shared members. Errors of both
// paths end in jobFailed. From there performIssueAction may lead back through retryKeptInput.
QCoro::Task<void> DictationSession::runSubmission(QUuid generation, CancellationToken token, QUuid user,
                                                  std::optional<QString> text, std::optional<QString> audio)
{
    const QPointer<DictationSession> self(this);
    // The order matters: a destroyed session has to be noticed through self before m_generation is
    // read, since reading it goes through this.
    const auto stale = [&] { return !self || m_generation != generation || token.isCancelled(); };
    try {
        if (!m_model.account()->repository()) {
            throw InputFailure(QStringLiteral("INPUT_SIGN_IN_REQUIRED"));
        }
        const std::shared_ptr<InputRepository> repository = m_model.account()->repository();
        auto reading = repository->snapshot();
        const InputCache cached = co_await reading;
        if (stale()) {
            co_return;
        }
        // The snapshot published here is also the one whose preferences go into the request below,
        // so both agree.
        m_model.preferences()->publishCache(cached);

        const InputAPI api = m_model.account()->makeAPI(user);
        const CreateInputJob request =
            DictationJob::request(QUuid::createUuid(), text, cached.preferences, m_sessionPreferences);
        m_clientRequestID = request.clientRequestId;
        // Stored before the upload starts: if createJob throws, the kept request still carries the
        // same client request id, and a retry sends that id again instead of a fresh one.
        m_recovery = Recovery{api, request, audio};
        auto running = performJob(api, request, audio, generation, token);
        co_await running;
    } catch (...) {
        // The exception may arrive after the session was destroyed, and jobFailed is a member that
        // reads m_generation.
        if (self) {
            jobFailed(std::current_exception(), generation);
        }
    }
}

// Repeats a kept request without reading the cache again, so preferences and request id stay as
// they were. The Recovery comes by value because performJob may replace m_recovery while this run
// still uses its own.
QCoro::Task<void> DictationSession::runRetry(QUuid generation, CancellationToken token, Recovery recovery)
{
    const QPointer<DictationSession> self(this);
    try {
        auto running = performJob(recovery.api, recovery.request, recovery.audio, generation, token);
        co_await running;
    } catch (...) {
        if (self) {
            jobFailed(std::current_exception(), generation);
        }
    }
}

// Rethrows the error only to sort it by type. A cancellation ends silently; anything else falls
// through to the generation check, so that a late error of an earlier dictation does not put the
// current one into failure.
void DictationSession::jobFailed(std::exception_ptr error, QUuid generation)
{
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return;
    } catch (...) {
    }
    if (m_generation == generation) {
        fail(std::move(error));
    }
}

QCoro::Task<void> DictationSession::performJob(InputAPI api, CreateInputJob request, std::optional<QString> audio,
                                               QUuid generation, CancellationToken token)
{
    const QPointer<DictationSession> self(this);
    const auto stale = [&] { return !self || m_generation != generation || token.isCancelled(); };
    // Stops before anything is uploaded; the exception ends quietly in jobFailed.
    if (token.isCancelled()) {
        throw CancellationError();
    }

    auto creating = api.createJob(request, audio, token);
    InputJob job = co_await creating;
    if (stale()) {
        // The dictation is gone but the service has its job: ask it to stop, whatever comes of it.
        const auto cancelling = [](InputAPI client, QUuid id) -> QCoro::Task<void> {
            // The client and the id are parameters and not captures, so they live in this
            // coroutine's own frame and outlast performJob, which does not wait for it. No token
            // is passed, because the one at hand may already be cancelled.
            try {
                auto sending = client.cancelJob(id);
                co_await sending;
            } catch (...) {
            }
        };
        auto abandoning = cancelling(api, job.id);
        Q_UNUSED(abandoning);
        throw CancellationError();
    }

    // The only lookup: a job that is still running afterwards has not produced speech in time.
    auto looking = api.job(job, token);
    job = co_await looking;
    if (stale()) {
        co_return;
    }

    if (!DictationJob::hasResult(job)) {
        const InputFailure failure = DictationJob::failure(job);
        if (DictationJob::keepsInput(failure)) {
            // A job that failed is final on the service: a retry must ask for a new one.
            const CreateInputJob renewed = DictationJob::renewed(request);
            // Replaces the Recovery stored before the upload but keeps its audio. The id member
            // changes with it, so both name the request that a retry will send.
            m_recovery = Recovery{api, renewed, audio};
            m_clientRequestID = renewed.clientRequestId;
        } else {
            discardKeptInput();
        }
        throw failure;
    }

    const std::shared_ptr<Clock> clock = m_model.m_services.clock;
    const QUuid requestID = request.clientRequestId;
    // Measured from m_inputFinishedAt, which retryKeptInput sets anew: after a retry the figure
    // covers the retry and not the time the failure was on screen.
    InputPerformance::logSince("stop_to_result", requestID, m_inputFinishedAt, *clock);
    const InputResult result = *job.result;
    // The result is stored before delivery is tried, so a delivery that inserts nothing still
    // leaves the text with the session. A missing transcript becomes an empty string.
    setLastResult(result.text, result.transcript.value_or(QString()), m_showLastResult);
    recordProductivity(job.id, result.text, audio.has_value());
    m_captureStartedAt.reset();
    // With a result in hand the input has served its purpose; a delivery problem later on is not
    // solved by running the job again.
    discardKeptInput();

    // Practice ends here, with no TextDelivery and no receipt. The text is appended without a
    // separator: "Hello " followed by "world" gives "Hello world".
    if (m_practice) {
        setPracticeText(m_practiceText + result.text);
        if (m_model.m_inputJourney) {
            InputJourney journey = *m_model.m_inputJourney;
            journey.practiced = true;
            m_model.setInputJourney(journey);
        }
        setPhase(DictationPhase::delivered);
        setShortcutActive(false);
        scheduleResultExpiry();
        emit m_model.presentationChanged();
        co_return;
    }

    const std::shared_ptr<TextDelivery> delivery = m_model.m_services.delivery;
    auto delivering = delivery->deliver(result.text, m_destination, token);
    const DeliveryResult delivered = co_await delivering;
    if (stale()) {
        co_return;
    }
    InputPerformance::logSince(DictationJob::latencyMark(delivered), requestID, m_inputFinishedAt, *clock);
    setPhase(DictationJob::phaseAfter(delivered));
    // Reads the phase set just above, so the issue and the receipt follow the same mapping from
    // the delivery result.
    const bool needsPaste = m_phase == DictationPhase::needsPaste;
    if (needsPaste) {
        const std::optional<InputIssue> issue = DictationJob::issueAfter(delivered);
        setInputIssue(issue);
        // Cleared first, so that the id of an earlier failure does not remain when there is no
        // issue or no telemetry service.
        m_inputTelemetryID.reset();
        if (issue && m_model.m_services.telemetry) {
            m_inputTelemetryID = m_model.m_services.telemetry->recordInputFailure(*issue, std::nullopt);
        }
    }
    const QUuid installation = MacIdentity::installationID(*m_model.m_services.settings);
    // Started but not awaited: the phase and the bar do not wait for the network.
    auto reporting =
        reportDelivery(api, job, installation, delivered == DeliveryResult::inserted, needsPaste, delivered);
    Q_UNUSED(reporting);
    setShortcutActive(false);
    scheduleResultExpiry();
    emit m_model.presentationChanged();
}

// Works on its by-value arguments alone and touches no member, so it can finish after the session
// has moved on. As nobody awaits it, errors have to end here.
QCoro::Task<void> DictationSession::reportDelivery(InputAPI api, InputJob job, QUuid installation, bool inserted,
                                                   bool needsPaste, DeliveryResult result)
{
    const DictationJob::Receipt receipt = DictationJob::receipt(inserted, needsPaste, result);
    try {
        auto sending = api.sendDeliveryReceipt(job.id, installation, receipt.outcome, receipt.reason);
        co_await sending;
    } catch (...) {
        // The receipt only informs the service; the user's text is where it is either way.
    }
}

bool DictationSession::canRetryKeptInput() const
{
    return m_inputIssue && m_inputIssue->keepsInput() && hasKeptInput();
}

// Runs failed input again, from one of two sources. A Recovery already has its request and goes
// straight to runRetry; a pending submission has only text or audio and passes through submit.
void DictationSession::retryKeptInput()
{
    if (m_phase != DictationPhase::failed || m_model.m_services.updates->installing()) {
        return;
    }
    if (!canRetryKeptInput()) {
        if (m_inputIssue) {
            InputIssue issue = *m_inputIssue;
            // The issue offered input that can no longer be retried. Clearing the flag makes the
            // next press of a network, service or unknown issue dismiss it instead of coming back
            // here.
            issue.retainedInput = false;
            setInputIssue(issue);
        }
        return;
    }
    // Cancelled before the retry starts, so that the expiry cannot fire in the middle of it.
    if (m_recoveryExpiry) {
        m_recoveryExpiry->cancel();
        m_recoveryExpiry.reset();
    }
    setInputIssue(std::nullopt);
    setShowInputFailure(false);

    if (m_recovery) {
        m_inputFinishedAt = InputPerformance::now(*m_model.m_services.clock);
        setPhase(DictationPhase::processing);
        setShortcutActive(true);
        emit m_model.presentationChanged();
        auto retrying = runRetry(m_generation, startOperation(), *m_recovery);
        Q_UNUSED(retrying);
        return;
    }
    if (m_pendingSubmission) {
        // Copied first, so that text and audio stay valid even if submit replaces
        // m_pendingSubmission.
        const PendingSubmission pending = *m_pendingSubmission;
        submit(pending.text, pending.audio);
    }
}

void DictationSession::performIssueAction()
{
    if (!m_inputIssue) {
        return;
    }
    // A copy, because retrying and dismissing both change the session's issue while this method
    // still decides by it.
    const InputIssue issue = *m_inputIssue;
    setShowInputFailure(false);
    const auto dismiss = [this] {
        resetDictation();
        m_model.setMessage(std::nullopt);
    };
    switch (issue.kind) {
    case InputIssue::Kind::noTarget:
    case InputIssue::Kind::selectionRequired:
    case InputIssue::Kind::recordingTooLong:
    case InputIssue::Kind::secureTarget:
    case InputIssue::Kind::noSpeech:
        dismiss();
        return;
    case InputIssue::Kind::accessibility:
    case InputIssue::Kind::shortcut: {
        m_model.m_journeys->startInputJourney(true);
        emit m_model.windowRequested();
        // Turns the session's accessibility switch on; the permission refresh of the guide reads it.
        const std::shared_ptr<TextDelivery> delivery = m_model.m_services.delivery;
        auto prompting = delivery->promptForTrust();
        Q_UNUSED(prompting);
        auto opening = m_model.preferences()->openPrivacySettings(QStringLiteral("Privacy_Accessibility"));
        Q_UNUSED(opening);
        return;
    }
    case InputIssue::Kind::microphonePermission: {
        m_model.m_journeys->startInputJourney(true);
        emit m_model.windowRequested();
        auto requesting = m_model.preferences()->requestMicrophoneAccess();
        Q_UNUSED(requesting);
        return;
    }
    case InputIssue::Kind::microphoneUnavailable: {
        auto opening = m_model.preferences()->openSoundSettings();
        Q_UNUSED(opening);
        return;
    }
    case InputIssue::Kind::network:
    case InputIssue::Kind::service:
    case InputIssue::Kind::unknown:
        if (issue.retainedInput) {
            retryKeptInput();
        } else {
            dismiss();
        }
        return;
    case InputIssue::Kind::signIn:
        m_model.setPage(AppModel::Page::account);
        m_model.setInputJourney(std::nullopt);
        emit m_model.windowRequested();
        return;
    case InputIssue::Kind::settingsConflict:
        m_model.setPage(AppModel::Page::home);
        m_model.setInputJourney(std::nullopt);
        emit m_model.windowRequested();
        return;
    case InputIssue::Kind::storage:
    case InputIssue::Kind::unavailable:
        m_model.preferences()->openContactPage();
        return;
    case InputIssue::Kind::targetChanged:
    case InputIssue::Kind::pasteUnconfirmed:
        // Copies before dismissing, since the dismissal resets the dictation the text came from.
        copyLastText();
        dismiss();
        return;
    }
}
