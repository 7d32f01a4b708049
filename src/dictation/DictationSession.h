#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "core/CreateInputJob.h"
#include "core/InputIssue.h"
#include "core/InputPreferences.h"
#include "core/OutputLanguage.h"
#include "dictation/DeliveryResult.h"
#include "dictation/DictationGesture.h"
#include "dictation/DictationPhase.h"
#include "dictation/MicrophoneActivity.h"
#include "dictation/ShortcutChoice.h"
#include "dictation/TextDestination.h"
#include "service/InputAPI.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

class AppModel;

// One dictation after another: the shortcut's choice and actions, the start with its permission check, the
// recording and its level, the finish, the cancel, the translation of selected text, the job
// pipeline (upload, the one lookup, the result, the delivery and its receipt), the failure shown as
// the input issue, the input kept for a retry, the last result and the practice text.
//
// Owned by the central model, on the UI thread; it reads the journeys through the model, and the
// signed-in user, their store and the cache through the model's account and editor. Every property
// announces its change through its signal. No operation throws: a failure ends as the shown
// `inputIssue`.
//
// A dictation's asynchronous steps carry the dictation's generation and end silently once it is
// no longer current, and every coroutine checks that the session still exists after each
// suspension.
class DictationSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(DictationPhase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(MicrophoneActivity microphoneActivity READ microphoneActivity NOTIFY microphoneActivityChanged)
    Q_PROPERTY(double recordingElapsed READ recordingElapsed NOTIFY recordingElapsedChanged)
    Q_PROPERTY(std::optional<InputIssue> inputIssue READ inputIssue NOTIFY inputIssueChanged)
    Q_PROPERTY(bool showInputFailure READ showInputFailure NOTIFY showInputFailureChanged)
    Q_PROPERTY(QString practiceText READ practiceText NOTIFY practiceTextChanged)
    Q_PROPERTY(QString lastText READ lastText NOTIFY lastResultChanged)
    Q_PROPERTY(QString lastTranscript READ lastTranscript NOTIFY lastResultChanged)
    Q_PROPERTY(bool showLastResult READ showLastResult NOTIFY lastResultChanged)
    Q_PROPERTY(ShortcutChoice shortcutChoice READ shortcutChoice WRITE setShortcutChoice NOTIFY shortcutChoiceChanged)

public:
    // A recording shorter than this is dropped without a word.
    static constexpr double shortestRecordingSeconds = 0.25;
    // A failed dictation's input, and the last result, are kept this long.
    static constexpr Clock::Duration keptInputLifetime = std::chrono::seconds(900);
    static constexpr Clock::Duration resultLifetime = std::chrono::seconds(900);

    // Reads "shortcut" from the model's settings and hands the choice and its callbacks to the
    // shortcut; takes the recorder's callbacks.
    explicit DictationSession(AppModel& model);
    // Hands the callbacks back, ends what it still waits on and removes a recording kept for a retry.
    ~DictationSession() override;

    DictationPhase phase() const { return m_phase; }
    // The recorder's level meter, silent while nothing records: what the level bars show.
    const MicrophoneActivity& microphoneActivity() const { return m_microphoneActivity; }
    // Seconds the current recording has run; 0 when one starts, kept after it stops.
    double recordingElapsed() const { return m_recordingElapsed; }
    const std::optional<InputIssue>& inputIssue() const { return m_inputIssue; }
    // The main window shows the issue (the bar's issue was opened there).
    bool showInputFailure() const { return m_showInputFailure; }
    void setShowInputFailure(bool show);
    // What the practice dictations wrote; the practice field edits it too.
    const QString& practiceText() const { return m_practiceText; }
    void setPracticeText(const QString& text);
    const QString& lastText() const { return m_lastText; }
    const QString& lastTranscript() const { return m_lastTranscript; }
    bool showLastResult() const { return m_showLastResult; }
    void setShowLastResult(bool show);

    // Persisted under "shortcut" and handed to the shortcut (which drops its gesture).
    ShortcutChoice shortcutChoice() const { return m_shortcutChoice; }
    void setShortcutChoice(ShortcutChoice choice);
    // Whether this session's keyboard can give the shortcut at all: Fn only where the keyboard
    // reports it (many keep it in their firmware), so choosing it elsewhere would end input.
    bool shortcutSupported(ShortcutChoice choice) const;

    // A start whose permission check still runs: it counts as a dictation in progress.
    bool starting() const { return m_preflight == m_generation; }
    // The output language fixed for the dictation that runs; none while none runs.
    std::optional<OutputLanguage> outputLanguage() const;

    // Dictation control.
    void handleShortcutAction(DictationGesture::Action action);
    void startDictation(bool practice);
    void finishDictation();
    void resetDictation();
    void translateSelection();
    // Turns an error into the shown issue; no stage: derived from the phase.
    void fail(std::exception_ptr error, std::optional<InputIssue::Stage> stage = std::nullopt);
    void recorderFailed(std::exception_ptr error);

    void copyLastText();
    void copySupportDetails();
    void clearLastResult();

    // Counts a finished job's text in the productivity figures, once per job and only for a
    // recording (a translated selection never counts), over the time since the recording started,
    // and stores the figures under the user's "input.metrics." key. Called by the job pipeline.
    void recordProductivity(const QUuid& jobId, const QString& text, bool fromRecording);

    // The kept input of a failed dictation.
    void discardKeptInput();
    bool hasKeptInput() const;
    // An issue that keeps input is shown and its input is still there.
    bool canRetryKeptInput() const;
    // Sends the kept input again: the same request after an upload or lookup that failed, a new job
    // after a job that failed.
    void retryKeptInput();
    // The one button of the shown issue.
    void performIssueAction();

signals:
    void phaseChanged();
    void microphoneActivityChanged();
    void recordingElapsedChanged();
    void inputIssueChanged();
    void showInputFailureChanged();
    void practiceTextChanged();
    void lastResultChanged();
    void shortcutChoiceChanged();

private:
    // The input of the last submission: a text or a recording (a file of the recorder's folder).
    struct PendingSubmission
    {
        std::optional<QString> text;
        std::optional<QString> audio;
    };
    // The exact request a retry sends again.
    struct Recovery
    {
        InputAPI api;
        CreateInputJob request;
        std::optional<QString> audio;
    };

    void startFromShortcut();
    QCoro::Task<void> startDictationChecked(bool practice, QUuid generation);
    QCoro::Task<void> finishRecording(QUuid generation);
    QCoro::Task<void> translateSelectionIn(QUuid generation);
    QCoro::Task<void> failAfterSessionCheck(std::exception_ptr error, InputIssue::Stage stage, QUuid generation);
    QCoro::Task<void> expireKeptInput(QUuid generation, CancellationToken token);
    QCoro::Task<void> expireResult(CancellationToken token);
    // The capture step of a dictation: the destination, the recorder, then listening.
    QCoro::Task<void> prepareCapture(QUuid generation, CancellationToken token);
    QCoro::Task<void> warmCredentials(QUuid user);
    // Hands a recording or a text to the job pipeline.
    void submit(std::optional<QString> text, std::optional<QString> audio);
    QCoro::Task<void> runSubmission(QUuid generation, CancellationToken token, QUuid user, std::optional<QString> text,
                                    std::optional<QString> audio);
    // Creates the job, looks it up once, takes its result and delivers it. Throws the failure of a
    // job without a result, the errors of the service calls, or CancellationError.
    QCoro::Task<void> performJob(InputAPI api, CreateInputJob request, std::optional<QString> audio, QUuid generation,
                                 CancellationToken token);
    // Runs the job of a retry and ends its errors as the submission does.
    QCoro::Task<void> runRetry(QUuid generation, CancellationToken token, Recovery recovery);
    // Ends an error of a job run: silently when cancelled or stale, else as the shown issue.
    void jobFailed(std::exception_ptr error, QUuid generation);
    QCoro::Task<void> reportDelivery(InputAPI api, InputJob job, QUuid installation, bool inserted, bool needsPaste,
                                     DeliveryResult result);

    void showFailure(std::exception_ptr error, InputIssue::Stage stage);
    InputIssue::Stage derivedStage() const;
    void discardRecording();
    // (Re)starts the expiry of the last result; the job pipeline calls it after every result.
    void scheduleResultExpiry();
    void setPhase(DictationPhase phase);
    void setInputIssue(const std::optional<InputIssue>& issue);
    void setLastResult(const QString& text, const QString& transcript, bool show);
    void followRecorder();
    void cancelOperation();
    // Cancels the running operation and starts the next one; its token ends it in turn.
    CancellationToken startOperation();
    void resetShortcutGesture();
    void setShortcutActive(bool active);
    void copyText(const QString& text) const;

    AppModel& m_model;

    DictationPhase m_phase = DictationPhase::idle;
    MicrophoneActivity m_microphoneActivity = MicrophoneActivity::silent();
    double m_recordingElapsed = 0;
    bool m_showInputFailure = false;
    std::optional<InputIssue> m_inputIssue;
    std::optional<QUuid> m_inputTelemetryID;
    QString m_practiceText;
    QString m_lastText;
    QString m_lastTranscript;
    bool m_showLastResult = false;
    ShortcutChoice m_shortcutChoice = ShortcutChoice::controlOption;
    // When the recording began, on the continuous clock.
    std::optional<Clock::Duration> m_captureStartedAt;
    QSet<QUuid> m_recordedJobs;
    // The running capture, submission or retry of the current dictation.
    std::optional<CancellationSource> m_operation;
    QUuid m_generation = QUuid::createUuid();
    bool m_finishAfterPreparation = false;
    // A start whose permission refresh is still running, named by the generation it began under,
    // and whether a finish came meanwhile.
    std::optional<QUuid> m_preflight;
    bool m_finishAfterPreflight = false;
    // The dictation whose recording is being stopped: a second finish meanwhile is ignored.
    std::optional<QUuid> m_finishing;
    std::optional<TextDestination> m_destination;
    std::optional<InputPreferences> m_sessionPreferences;
    bool m_practice = false;
    std::optional<QUuid> m_clientRequestID;
    std::optional<Recovery> m_recovery;
    std::optional<CancellationSource> m_expiry;
    std::optional<CancellationSource> m_recoveryExpiry;
    std::optional<PendingSubmission> m_pendingSubmission;
    std::optional<double> m_inputFinishedAt;
};
