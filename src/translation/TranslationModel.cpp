/*
 * Drives translation sessions from start to committed record. start gives each attempt a fresh
 * generation and hands it to a flow; results come back through handleRealtimeMessage, are merged
 * into the presentation's transcript and schedule a delayed commit. Stops, failures and account
 * changes retire the generation, so late results and errors of the old attempt fall away. The long
 * steps are static coroutines that check after a wait whether the model is still there and whether
 * the account or cancellation token still holds. m_startedAt, m_elapsed and the state together
 * give the session time, so the order in which they change matters.
 */
#include "translation/TranslationModel.h"

#include "core/InputFailure.h"
#include "core/TranslationServiceError.h"
#include "core/TranslationTexts.h"
#include "service/MacClientTelemetry.h"
#include "translation/LiveTranslationRoom.h"
#include "translation/LocalMediaPlayer.h"
#include "translation/MediaTranslationStream.h"
#include "translation/RealtimeResultMessage.h"
#include "translation/TranslationHistory.h"
#include "translation/TranslationHistoryAccess.h"
#include "translation/TranslationPreferenceStore.h"
#include "translation/TranslationPreferences.h"
#include "translation/TranslationSessionFlow.h"
#include "translation/TranslationSessionHost.h"
#include "translation/TranslationStartPermission.h"

#include <QLatin1StringView>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

double seconds(Clock::Duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// The text the translation screen shows for an error that ended a session.
QString translationModelDescribe(const std::exception_ptr& error)
{
    try {
        // Rethrowing gives access to the type inside the pointer. The handlers are tried from top
        // to bottom, so the two typed errors supply their own text before the general handler
        // falls back to what(), read as UTF-8.
        std::rethrow_exception(error);
    } catch (const TranslationServiceError& failure) {
        return failure.message;
    } catch (const InputFailure& failure) {
        return failure.userMessage();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return TranslationServiceError::network().message;
    }
}

// Runs `body` on a later turn of the event loop while the model is still there.
template <typename Body>
void later(TranslationModel* model, Body body)
{
    // Qt drops a queued call when its context object is destroyed first. `body` must be a plain
    // function that returns the task of a coroutine with its own copies of the arguments: a lambda
    // that is itself a coroutine would lose its captures as soon as this call returns.
    QMetaObject::invokeMethod(
        model,
        [body = std::move(body)] {
            auto task = body();
            Q_UNUSED(task);
        },
        Qt::QueuedConnection);
}

} // namespace

void TranslationModel::TaskSlot::finish()
{
    // Set before anyone is resumed, so that a Completion awaited from here on does not suspend.
    // The waiters are moved out first because they run inside this call and may add to the list; a
    // second finish then finds nobody to resume.
    done = true;
    const auto resumed = std::exchange(waiters, {});
    for (auto waiter : resumed) {
        waiter.resume();
    }
}

TranslationModel::TranslationModel(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    if (!m_services.clock) {
        throw std::invalid_argument("TranslationModel needs a clock");
    }
    wirePlayer();
    // Capturing `this` holds because the presentation is a member and goes together with the
    // model.
    m_presentation.m_saveDisplaySettings = [this] { savePreferences(); };
}

TranslationModel::~TranslationModel()
{
    cancel(m_operation);
    cancel(m_saveTask);
    cancel(m_mediaEnding);
    if (m_sessionTick) {
        m_sessionTick->cancel();
    }
    // The player is shared and may outlive the model, so its callbacks are cleared here; one that
    // fired later would reach a destroyed object.
    if (m_services.player) {
        m_services.player->onPosition = nullptr;
        m_services.player->onEnded = nullptr;
        m_services.player->onFailure = nullptr;
    }
}

QString TranslationModel::statusText(State state)
{
    switch (state) {
    case State::idle:
    case State::paused:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Ready"));
    case State::preparing:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Connecting…"));
    case State::running:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Translating"));
    case State::stopping:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Finishing…"));
    case State::failed:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Interrupted"));
    }
    // Reached only by a value outside the enum. With no default case above, the compiler can warn
    // when a new state has no text.
    return {};
}

// Published fields.

void TranslationModel::setMode(TranslationMode mode)
{
    // Both answers depend on the mode, so they are taken before it changes and compared
    // afterwards; their signals go out only when the result really differs.
    const TranslationDisplaySettings before = m_presentation.currentDisplaySettings();
    const bool miniPlayer = usesMiniPlayer();
    if (m_mode == mode) {
        return;
    }
    m_mode = mode;
    m_presentation.followMode(mode);
    emit modeChanged();
    if (m_presentation.currentDisplaySettings() != before) {
        emit m_presentation.currentDisplaySettingsChanged();
    }
    if (usesMiniPlayer() != miniPlayer) {
        emit usesMiniPlayerChanged();
    }
    m_presentation.announceCurrentLine();
}

void TranslationModel::setWorkspacePresented(bool presented)
{
    assign(m_workspacePresented, presented, &TranslationModel::workspacePresentedChanged);
}

void TranslationModel::setMediaSetupPresented(bool presented)
{
    assign(m_mediaSetupPresented, presented, &TranslationModel::mediaSetupPresentedChanged);
}

void TranslationModel::setViewedRecord(std::optional<TranslationRecord> record)
{
    assign(m_viewedRecord, std::move(record), &TranslationModel::viewedRecordChanged);
}

void TranslationModel::setSource(const QString& source)
{
    assign(m_source, source, &TranslationModel::sourceChanged);
    savePreferences();
}

void TranslationModel::setTarget(const QString& target)
{
    assign(m_target, target, &TranslationModel::targetChanged);
    savePreferences();
}

void TranslationModel::setSpeak(bool speak)
{
    assign(m_speak, speak, &TranslationModel::speakChanged);
    savePreferences();
}

void TranslationModel::setStrongNoiseReduction(bool strong)
{
    assign(m_strongNoiseReduction, strong, &TranslationModel::strongNoiseReductionChanged);
    savePreferences();
}

void TranslationModel::setSpeechSpeed(double speed)
{
    assign(m_speechSpeed, speed, &TranslationModel::speechSpeedChanged);
    savePreferences();
}

void TranslationModel::setState(State state)
{
    // The tick follows m_startedAt and not the state, so whoever begins a stretch sets m_startedAt
    // before calling this, as markRunning does. The session time is announced even when the state
    // stays the same.
    assign(m_state, state, &TranslationModel::stateChanged);
    followSessionTime();
}

void TranslationModel::followSessionTime()
{
    if (m_startedAt && !m_sessionTick) {
        CancellationSource tick;
        m_sessionTick = tick;
        auto ticking = tickSessionTime(QPointer<TranslationModel>(this), m_services.clock, tick.token());
        Q_UNUSED(ticking);
    } else if (!m_startedAt && m_sessionTick) {
        std::exchange(m_sessionTick, std::nullopt)->cancel();
    }
    emit sessionTimeChanged();
}

QCoro::Task<void> TranslationModel::tickSessionTime(QPointer<TranslationModel> self, std::shared_ptr<Clock> clock,
                                                    CancellationToken token)
{
    while (self && !token.isCancelled()) {
        // To the next whole second of the session time, rounded up so that it has been reached.
        const double now = self->sessionTime();
        // At a session time of 12.3 this gives 12 + 1 - 12.3 = 0.7 seconds. At exactly 13.0 it
        // gives a full second, never zero, so the loop cannot spin.
        const auto wait = std::chrono::ceil<Clock::Duration>(std::chrono::duration<double>(std::floor(now) + 1 - now));
        try {
            auto sleeping = clock->sleepFor(wait, token);
            co_await std::move(sleeping);
        } catch (...) {
            // Cancelled: the stretch has ended, or the model has gone.
            co_return;
        }
        // The sleep can also end normally just as the stretch ends or the model goes, so both are
        // checked again before the signal.
        if (!self || token.isCancelled()) {
            co_return;
        }
        emit self->sessionTimeChanged();
    }
}

void TranslationModel::setLines(QList<TranslationLine> lines)
{
    if (m_presentation.m_transcript.replace(std::move(lines))) {
        emit linesChanged();
    }
    m_presentation.announceCurrentLine();
}

void TranslationModel::setRecords(QList<TranslationRecord> records)
{
    assign(m_records, std::move(records), &TranslationModel::recordsChanged);
}

void TranslationModel::setMessage(std::optional<QString> message)
{
    assign(m_message, std::move(message), &TranslationModel::messageChanged);
}

void TranslationModel::setFileURL(std::optional<QUrl> url)
{
    const bool miniPlayer = usesMiniPlayer();
    assign(m_fileURL, std::move(url), &TranslationModel::fileURLChanged);
    if (usesMiniPlayer() != miniPlayer) {
        emit usesMiniPlayerChanged();
    }
}

void TranslationModel::setPosition(double seconds)
{
    if (m_position == seconds) {
        return;
    }
    m_position = seconds;
    // The presentation moves before the signal, so that a slot reading it on positionChanged finds
    // it at the new position.
    m_presentation.followPosition(seconds);
    emit positionChanged();
    m_presentation.announceCurrentLine();
}

void TranslationModel::setDuration(double seconds)
{
    assign(m_duration, seconds, &TranslationModel::durationChanged);
}

void TranslationModel::setMediaAspectRatio(double ratio)
{
    assign(m_mediaAspectRatio, ratio, &TranslationModel::mediaAspectRatioChanged);
}

void TranslationModel::setMediaHasVideo(bool hasVideo)
{
    const bool miniPlayer = usesMiniPlayer();
    if (assign(m_mediaHasVideo, hasVideo, &TranslationModel::mediaHasVideoChanged)) {
        if (usesMiniPlayer() != miniPlayer) {
            emit usesMiniPlayerChanged();
        }
        emit m_presentation.overlayUpdated();
    }
}

void TranslationModel::setAudioTracks(QList<MediaAudioTrack> tracks)
{
    assign(m_audioTracks, std::move(tracks), &TranslationModel::audioTracksChanged);
}

void TranslationModel::setSelectedAudioTrack(std::optional<int> track)
{
    assign(m_selectedAudioTrack, track, &TranslationModel::selectedAudioTrackChanged);
}

void TranslationModel::setBuffered(double seconds)
{
    assign(m_buffered, seconds, &TranslationModel::bufferedChanged);
}

// Whether a session may start.

bool TranslationModel::startAllowed() const
{
    return m_startPermission == nullptr || m_startPermission->permitsTranslationStart();
}

void TranslationModel::setStartPermission(const TranslationStartPermission* permission)
{
    m_startPermission = permission;
    reconsiderStart();
}

void TranslationModel::reconsiderStart()
{
    const bool allowed = startAllowed();
    if (allowed != m_startAllowed) {
        m_startAllowed = allowed;
        emit startAllowedChanged();
    }
}

// Plain fields.

double TranslationModel::sessionTime() const
{
    // With 40 seconds elapsed, a stretch begun at 100 and the clock at 112.5, this is 52.5.
    // Between stretches m_startedAt is empty and the time stands still at m_elapsed.
    return m_elapsed + (m_startedAt ? seconds(m_services.clock->continuous() - *m_startedAt) : 0.0);
}

CancellationToken TranslationModel::beginMediaEnding()
{
    cancel(m_mediaEnding);
    m_mediaEnding = std::make_shared<TaskSlot>();
    return m_mediaEnding->cancel.token();
}

void TranslationModel::cancel(std::shared_ptr<TaskSlot>& slot)
{
    // Only the model's reference is dropped: a task keeps its own pointer to the slot and can
    // still finish it and resume its waiters. An empty slot is left alone.
    if (slot) {
        slot->cancel.cancel();
        slot.reset();
    }
}

// Sessions.

bool TranslationModel::isActive() const
{
    return m_state == State::preparing || m_state == State::running || m_state == State::stopping;
}

bool TranslationModel::isCurrent(const TranslationSessionRun& run) const
{
    // Both tests are needed. Stopping a running live session cancels its token at once but keeps
    // its generation until the room has stopped, while a new start or account replaces the
    // generation.
    return m_generation == run.generation && !run.cancel.isCancelled();
}

void TranslationModel::configure(std::optional<QUuid> userID)
{
    // An account change in the middle of a session (a forced sign-out): what the session collected
    // is kept for the account it belongs to, and its room and stream stop rather than go on
    // publishing for an account that is gone.
    if (isActive()) {
        // Must run while m_userID still names the old account, since the history file is chosen by
        // it, and before the lines and the record id are replaced below.
        commitRecord();
        m_startedAt.reset();
    }
    stopDetached(std::exchange(m_live, {}), std::exchange(m_stream, {}));

    m_userID = userID;
    m_account = QUuid::createUuid();
    m_automaticOverlayShown = false;
    m_loadingPreferences = true;
    applyPreferences(m_services.preferences ? m_services.preferences->values(m_userID)
                                            : TranslationPreferences::apply(QVariantMap()));
    m_loadingPreferences = false;

    // A delayed commit still pending from the old account would otherwise run against the new
    // account's records.
    cancel(m_saveTask);
    setRecords({});
    setLines({});
    m_recordID = QUuid::createUuid();
    m_sessionFinished = false;
    m_persistenceBlocked = false;

    // Cancelling the task and replacing the generation make the old session's remaining results
    // and errors count as outdated, so none of them lands in the fresh record.
    cancel(m_operation);
    m_generation = QUuid::createUuid();

    if (m_services.player) {
        m_services.player->close();
    }
    m_presentation.leaveFullScreen();
    setFileURL(std::nullopt);
    setAudioTracks({});
    setSelectedAudioTrack(std::nullopt);
    m_scopeURL.reset();
    m_presentation.presentOverlay(false);
    setState(State::idle);
    setWorkspacePresented(false);
    setMediaSetupPresented(false);
    setViewedRecord(std::nullopt);

    // The saved translations are read off the UI thread and published when read; saves asked for
    // meanwhile wait for them.
    m_historyLoad.reset();
    // Without an account there is no URL, so after a sign-out nothing is read and the records stay
    // empty.
    const std::optional<QUrl> url = historyURL();
    if (url && m_services.history) {
        m_historyLoad = std::make_shared<HistoryLoad>();
        auto loading =
            loadHistory(QPointer<TranslationModel>(this), m_services.history, *url, m_account, m_historyLoad);
        Q_UNUSED(loading);
    }
}

void TranslationModel::stopDetached(std::shared_ptr<LiveTranslationRoom> room,
                                    std::shared_ptr<MediaTranslationStream> stream)
{
    if (!room && !stream) {
        return;
    }
    // The lambda captures nothing and takes both pointers by value: parameters live in the
    // coroutine's frame until both stops are done, whereas captures would be gone when this
    // function returns. The model is not touched, so it may go meanwhile.
    auto stopBoth = [](std::shared_ptr<LiveTranslationRoom> room,
                       std::shared_ptr<MediaTranslationStream> stream) -> QCoro::Task<void> {
        if (stream) {
            auto stopping = stream->stop();
            co_await stopping;
        }
        if (room) {
            auto stopping = room->stop();
            co_await stopping;
        }
    };
    auto stopping = stopBoth(std::move(room), std::move(stream));
    Q_UNUSED(stopping);
}

void TranslationModel::begin(TranslationMode mode)
{
    // isActive does not cover paused, which is refused separately because a paused record is still
    // open for resuming.
    if (isActive() || m_state == State::paused || !startAllowed()) {
        return;
    }
    commitRecord();
    // start refuses while a session counts as finished or a saved record is viewed, so both are
    // cleared before it is called below.
    m_sessionFinished = false;
    setViewedRecord(std::nullopt);
    setLines({});
    m_recordID = QUuid::createUuid();
    m_elapsed = 0;
    // Leaves a failed state behind; otherwise start could take the record emptied here for one to
    // resume.
    setState(State::idle);
    setMode(mode);
    setWorkspacePresented(true);
    setMessage(std::nullopt);
    if (mode == TranslationMode::media) {
        chooseMediaFile();
    } else {
        start();
    }
}

void TranslationModel::start()
{
    // These cases are refused silently; the checks after them show a message or ask for a file.
    if (m_sessionFinished || m_viewedRecord || isActive() || !startAllowed()) {
        return;
    }
    if (!m_userID) {
        setMessage(TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Sign in to start translating.")));
        return;
    }
    if (m_source == m_target) {
        setMessage(TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Choose two different languages.")));
        return;
    }
    const bool media = m_mode == TranslationMode::media;
    if (media && !m_fileURL) {
        chooseMediaFile();
        return;
    }
    if (media) {
        setMediaSetupPresented(false);
    }
    // A microphone session paused with en to zh goes on in the same record, keeping its lines and
    // elapsed time. If the target was changed to ja in the meantime, the old record is committed
    // and a new one begins at zero.
    const bool resumes = (m_state == State::paused || m_state == State::failed) && m_mode == m_sessionMode &&
                         m_source == m_sessionSource && m_target == m_sessionTarget;
    if (!resumes) {
        m_automaticOverlayShown = false;
        commitRecord();
        m_recordID = QUuid::createUuid();
        setLines({});
        m_elapsed = 0;
        // A file that played to its end plays again from its start.
        if (media && (m_mediaCompletion.playbackEnded || m_position >= m_duration - 0.1)) {
            // The margin of 0.1 seconds lets a stop just short of the end count as the end: in a
            // file of 60 seconds, position 59.95 starts over, while 59.8 goes on from there.
            setPosition(0);
        }
    }
    // Remembers what this attempt was started with, as the languages can be changed while it runs.
    // The next start compares against these to decide whether it resumes.
    m_sessionMode = m_mode;
    m_sessionSource = m_source;
    m_sessionTarget = m_target;

    // Resuming takes a new generation too, so that late results of the attempt before the pause
    // are dropped. The completion is cleared only now because the restart check above still reads
    // it.
    m_generation = QUuid::createUuid();
    setMessage(std::nullopt);
    m_mediaCompletion = MediaCompletion{};
    cancel(m_mediaEnding);
    setState(State::preparing);

    auto slot = std::make_shared<TaskSlot>();
    // Stored before the flow starts: the coroutine runs at once up to its first wait, and a stop
    // during that part must find the slot to cancel.
    m_operation = slot;
    std::shared_ptr<TranslationSessionFlow> flow;
    if (media) {
        flow = m_services.mediaFlow;
    } else {
        flow = m_services.liveFlow;
    }
    auto running = runSession(QPointer<TranslationModel>(this), std::move(flow),
                              TranslationSessionRun{m_generation, *m_userID, slot->cancel.token()}, slot);
    Q_UNUSED(running);
}

QCoro::Task<void> TranslationModel::runSession(QPointer<TranslationModel> self,
                                               std::shared_ptr<TranslationSessionFlow> flow, TranslationSessionRun run,
                                               std::shared_ptr<TaskSlot> slot)
{
    std::exception_ptr error;
    try {
        if (!flow) {
            // A missing flow takes the same path as any connection error, so the session ends as
            // failed rather than staying in preparing.
            throw TranslationServiceError::network();
        }
        auto running = flow->run(TranslationSessionHost(self), run);
        co_await running;
    } catch (...) {
        error = std::current_exception();
    }
    // Waiters are resumed before the error is handled. They may stop or restart the session, so
    // the run is checked afterwards; that check also keeps an error raised by a cancelled run from
    // being shown as a failure.
    slot->finish();
    if (error && self && self->isCurrent(run)) {
        self->fail(error, run.generation);
    }
}

void TranslationModel::markRunning()
{
    m_startedAt = m_services.clock->continuous();
    setState(State::running);
}

QCoro::Task<void> TranslationModel::stop(bool pause)
{
    // The work is in a static coroutine because a member coroutine would keep a bare `this` across
    // its waits, with no way to notice that the model has gone.
    return stopping(QPointer<TranslationModel>(this), pause);
}

bool TranslationModel::currentStop(const QUuid& account) const
{
    return m_account == account;
}

QCoro::Task<void> TranslationModel::stopping(QPointer<TranslationModel> self, bool pause)
{
    // A second stop returns at once and does not wait for the first to end.
    if (!self || self->m_state == State::stopping) {
        co_return;
    }
    const QUuid account = self->m_account;
    const bool media = self->m_mode == TranslationMode::media;
    // A running live session keeps its generation while its room stops, so that results still
    // arriving are merged.
    if (self->m_state != State::running || media) {
        self->m_generation = QUuid::createUuid();
    }
    cancel(self->m_operation);
    cancel(self->m_mediaEnding);
    self->setState(State::stopping);
    if (LocalMediaPlayer* player = self->m_services.player.get()) {
        player->cancelPreparation();
        // Pausing comes before the position is read, so that it does not move on afterwards.
        // Playback that reached its end is recorded as the full duration.
        player->pause();
        if (media) {
            self->setPosition(self->m_mediaCompletion.playbackEnded ? self->m_duration : player->position());
        }
    }
    // The stretch is closed before the waits below, so the time spent stopping the room and saving
    // is not counted. With 40 seconds elapsed and a stretch of 12.5, m_elapsed becomes 52.5. A
    // session stopped while preparing has no stretch to add.
    if (self->m_startedAt) {
        self->m_elapsed += seconds(self->m_services.clock->continuous() - *self->m_startedAt);
        self->m_startedAt.reset();
    }

    // Taken out of the model before the first wait: a configure that comes in between finds them
    // empty and does not stop them again, while the locals keep both alive until they have
    // stopped.
    const std::shared_ptr<LiveTranslationRoom> room = std::exchange(self->m_live, {});
    const std::shared_ptr<MediaTranslationStream> stream = std::exchange(self->m_stream, {});
    if (stream) {
        auto stopped = stream->stop();
        co_await stopped;
        // An account change meanwhile took the model over: this stop has nothing left to do.
        if (!self || !self->currentStop(account)) {
            co_return;
        }
    }
    if (room) {
        auto stopped = room->stop();
        co_await stopped;
        if (!self || !self->currentStop(account)) {
            co_return;
        }
    }
    // From here on late results are dropped, so the record committed next holds all that will be
    // merged. The pending delayed commit is cancelled because this one replaces it.
    self->m_generation = QUuid::createUuid();
    cancel(self->m_saveTask);
    self->commitRecord();
    // The state stays stopping until the save has ended, so begin and start refuse to open another
    // session meanwhile. The local pointer keeps the slot alive even if the model replaces its
    // own.
    if (std::shared_ptr<TaskSlot> persistence = self->m_persistenceTask) {
        Completion saved{persistence};
        co_await saved;
        if (!self || !self->currentStop(account)) {
            co_return;
        }
    }
    self->setState(pause ? State::paused : State::idle);
    if (pause) {
        co_return;
    }
    self->m_presentation.presentOverlay(false);
    // A media session ends here with the workspace still open and can be started again; only live
    // sessions go on to be marked finished and to show their saved record.
    if (media) {
        co_return;
    }
    self->m_sessionFinished = true;
    // Looked up by id after the commit. If the open record is not among the records, no record is
    // viewed.
    const auto finished = std::find_if(self->m_records.cbegin(), self->m_records.cend(),
                                       [&](const TranslationRecord& record) { return record.id == self->m_recordID; });
    self->setViewedRecord(finished == self->m_records.cend() ? std::nullopt
                                                             : std::optional<TranslationRecord>(*finished));
    self->setWorkspacePresented(false);
}

void TranslationModel::fail(std::exception_ptr error, QUuid generation)
{
    if (generation != m_generation || m_state == State::stopping) {
        return;
    }
    if (m_services.telemetry) {
        m_services.telemetry->recordTranslationError(error, m_mode);
    }
    setMessage(translationModelDescribe(error));
    // The stop waits for a later turn because fail can be called from inside the handling of a
    // result message, and stopping takes down the session that is delivering it. The message is
    // already shown by then.
    const QPointer<TranslationModel> self(this);
    later(this, [self, generation] { return pauseAfterFailure(self, generation); });
}

QCoro::Task<void> TranslationModel::pauseAfterFailure(QPointer<TranslationModel> self, QUuid generation)
{
    // Checked again because the user may have stopped or restarted the session before this turn
    // came.
    if (!self || self->m_generation != generation || self->m_state == State::stopping) {
        co_return;
    }
    const QUuid account = self->m_account;
    auto pausing = self->stop(true);
    co_await pausing;
    // stop has left the state at paused. Only the label changes to failed, which start resumes in
    // the same way; after an account change the new account's state is left alone.
    if (self && self->currentStop(account)) {
        self->setState(State::failed);
    }
}

QCoro::Task<void> TranslationModel::closeWorkspace()
{
    return closing(QPointer<TranslationModel>(this));
}

QCoro::Task<void> TranslationModel::closing(QPointer<TranslationModel> self)
{
    if (!self) {
        co_return;
    }
    // Comes before the file is closed, since stopping a media session still reads the player's
    // position.
    auto stopped = self->stop(false);
    co_await stopped;
    if (!self) {
        co_return;
    }
    if (self->m_mode == TranslationMode::media) {
        self->m_presentation.leaveFullScreen();
        if (self->m_services.player) {
            self->m_services.player->close();
        }
        self->setFileURL(std::nullopt);
        self->setAudioTracks({});
        self->setSelectedAudioTrack(std::nullopt);
        self->m_scopeURL.reset();
    }
    self->setWorkspacePresented(false);
    self->setMediaSetupPresented(false);
}

// Result messages.

void TranslationModel::handleRealtimeMessage(const QJsonObject& message, const QUuid& generation, const QString& prefix,
                                             qint64 offsetMs)
{
    if (generation != m_generation) {
        return;
    }
    // Stopping is let through because a live session's last sentences arrive while its room stops;
    // preparing, because results may come before the session is marked running.
    if (m_state != State::running && m_state != State::preparing && m_state != State::stopping) {
        return;
    }
    // A missing header or an event that is no string becomes an empty string here and is ignored
    // with the unknown events below.
    const QString event =
        message.value(QLatin1StringView("header")).toObject().value(QLatin1StringView("event")).toString();
    if (event == u"task-failed" || event == u"authentication-failed" || event == u"message-failed") {
        fail(std::make_exception_ptr(TranslationServiceError::network()), generation);
        return;
    }
    if (event == u"task-finished") {
        // A media session needs both ends. If the translation ends first, this is only noted; if
        // playback has already ended, the session can be finished now.
        if (m_sessionMode == TranslationMode::media) {
            m_mediaCompletion.translationEnded = true;
            if (m_mediaCompletion.playbackEnded) {
                mediaPlaybackEnded();
            }
            return;
        }
        // Put off to a later turn so that the room is not stopped from within the delivery of its
        // own message.
        const QPointer<TranslationModel> self(this);
        later(this, [self, generation] { return finishAfterTask(self, generation); });
        return;
    }
    if (event != u"result-generated") {
        return;
    }
    bool changed = false;
    const bool mediaRule = m_sessionMode == TranslationMode::media;
    for (const TranslationLine& line : RealtimeResultMessage::parseRealtimeLines(message, prefix, offsetMs)) {
        // merge has to stand on the left: with `changed` first, the short circuit would skip
        // merging every line after the first that changed something.
        changed = bool(m_presentation.m_transcript.merge(line, mediaRule)) || changed;
    }
    if (changed) {
        emit linesChanged();
    }
    m_presentation.announceCurrentLine();
    rearmSave();
}

QCoro::Task<void> TranslationModel::finishAfterTask(QPointer<TranslationModel> self, QUuid generation)
{
    if (!self || self->m_generation != generation) {
        co_return;
    }
    auto stopped = self->stop(false);
    co_await stopped;
}

void TranslationModel::rearmSave()
{
    // Results come several times a second: rather than a new timer for each, the pending commit's
    // deadline moves, and the commit sleeps on until the latest one.
    m_saveDeadline = m_services.clock->continuous() + saveDelay;
    // The waiting task reads the moved deadline itself when it wakes, so a second task is only
    // made once the first has released m_saveTask.
    if (m_saveTask) {
        return;
    }
    auto slot = std::make_shared<TaskSlot>();
    m_saveTask = slot;
    auto saving = saveLater(QPointer<TranslationModel>(this), m_services.clock, std::move(slot));
    Q_UNUSED(saving);
}

QCoro::Task<void> TranslationModel::saveLater(QPointer<TranslationModel> self, std::shared_ptr<Clock> clock,
                                              std::shared_ptr<TaskSlot> slot)
{
    while (self && !slot->cancel.isCancelled()) {
        // Results at 10.0 and 10.6 seconds show the loop at work: the first sleep ends at 11.0,
        // finds the deadline at 11.6, sleeps another 0.6 and then commits.
        const Clock::Duration remaining = self->m_saveDeadline - clock->continuous();
        if (remaining <= Clock::Duration::zero()) {
            break;
        }
        try {
            auto pause = clock->sleepFor(remaining, slot->cancel.token());
            co_await pause;
        } catch (...) {
            // An interrupted sleep counts as a cancelled commit.
            slot->finish();
            co_return;
        }
    }
    slot->finish();
    if (!self || slot->cancel.isCancelled()) {
        co_return;
    }
    // Released before the commit, so that a later result starts a new task. The comparison keeps a
    // task from clearing a slot that is not its own.
    if (self->m_saveTask == slot) {
        self->m_saveTask.reset();
    }
    self->commitRecord();
}
