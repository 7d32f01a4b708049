#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "core/TranslationMode.h"
#include "translation/MediaAudioTrack.h"
#include "translation/MediaCompletion.h"
#include "translation/TranscriptExport.h"
#include "translation/TranslationHistoryAccess.h"
#include "translation/TranslationLine.h"
#include "translation/TranslationPreferences.h"
#include "translation/TranslationPresentation.h"
#include "translation/TranslationRecord.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LiveTranslationRoom;
class LocalMediaPlayer;
class MacClientTelemetry;
class MediaTranslationStream;
class TranslationMediaFlow;
class TranslationPreferenceStore;
class TranslationSessionFlow;
struct TranslationSessionRun;
class TranslationStartPermission;
class VideoFrameSink;

// The one model behind the translation screen, the floating subtitles and the media workspace: the
// session state machine (open a mode, start, stop, fail, resume), the record the running session
// collects and its commits, and the lines the result messages build. How all that is shown (the
// transcript list, the line shown now, the floating subtitles, full screen and the display settings)
// is its presentation, which it owns and keeps in step with the session.
//
// Lives on the UI thread. Every session attempt has a generation; each late callback and each step
// of a session task carries the generation it was made under and is dropped once it is no longer
// the current one. Asynchronous steps hold the model through a QPointer.
class TranslationModel final : public QObject
{
    Q_OBJECT
    // What the screens show. Only the languages, the voice options and the volume are written by
    // views (and, through the presentation, the display settings); everything else changes through the model's
    // operations and its session flows.
    Q_PROPERTY(TranslationMode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool workspacePresented READ workspacePresented NOTIFY workspacePresentedChanged)
    Q_PROPERTY(bool mediaSetupPresented READ mediaSetupPresented NOTIFY mediaSetupPresentedChanged)
    Q_PROPERTY(std::optional<TranslationRecord> viewedRecord READ viewedRecord NOTIFY viewedRecordChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool speak READ speak WRITE setSpeak NOTIFY speakChanged)
    Q_PROPERTY(bool strongNoiseReduction READ strongNoiseReduction WRITE setStrongNoiseReduction NOTIFY
                   strongNoiseReductionChanged)
    Q_PROPERTY(double speechSpeed READ speechSpeed WRITE setSpeechSpeed NOTIFY speechSpeedChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QList<TranslationLine> lines READ lines NOTIFY linesChanged)
    Q_PROPERTY(TranslationPresentation* presentation READ presentation CONSTANT)
    Q_PROPERTY(QList<TranslationRecord> records READ records NOTIFY recordsChanged)
    Q_PROPERTY(std::optional<QString> message READ message NOTIFY messageChanged)
    Q_PROPERTY(std::optional<QUrl> fileURL READ fileURL NOTIFY fileURLChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double mediaAspectRatio READ mediaAspectRatio NOTIFY mediaAspectRatioChanged)
    Q_PROPERTY(bool mediaHasVideo READ mediaHasVideo NOTIFY mediaHasVideoChanged)
    // The floating window shows the mini player rather than the subtitles.
    Q_PROPERTY(bool usesMiniPlayer READ usesMiniPlayer NOTIFY usesMiniPlayerChanged)
    Q_PROPERTY(QList<MediaAudioTrack> audioTracks READ audioTracks NOTIFY audioTracksChanged)
    Q_PROPERTY(std::optional<int> selectedAudioTrack READ selectedAudioTrack NOTIFY selectedAudioTrackChanged)
    Q_PROPERTY(double buffered READ buffered NOTIFY bufferedChanged)
    // The player, as the media views show it.
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool preparingAudio READ preparingAudio NOTIFY preparingAudioChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    // The open record's session time in seconds, announced at every whole second while it runs.
    Q_PROPERTY(double sessionTime READ sessionTime NOTIFY sessionTimeChanged)
    // Whether the start permission lets a session start (true without one).
    Q_PROPERTY(bool startAllowed READ startAllowed NOTIFY startAllowedChanged)

public:
    enum class State
    {
        idle,
        preparing,
        running,
        paused,
        stopping,
        failed,
    };
    Q_ENUM(State)

    struct Services
    {
        // Session time and the delayed commit run on it. Required: the constructor throws
        // std::invalid_argument without one, so a forgotten injection never runs on real time.
        std::shared_ptr<Clock> clock;
        // Where failed sessions are reported; none reports nothing.
        std::shared_ptr<MacClientTelemetry> telemetry;
        // The media player, kept for the life of the model; none in a build without media.
        std::shared_ptr<LocalMediaPlayer> player;
        // None: the defaults apply and nothing is saved.
        std::shared_ptr<TranslationPreferenceStore> preferences;
        // None: no saved translations.
        std::shared_ptr<TranslationHistoryAccess> history;
        // The user's data folder, which the accounts' history files are kept under (see
        // TranslationHistory::location); empty: there is none, and nothing is read or saved.
        QString historyFolder;
        // How microphone, conversation and application-audio sessions, and media sessions, connect.
        // A session of a mode without its flow fails as a connection failure.
        std::shared_ptr<TranslationSessionFlow> liveFlow;
        std::shared_ptr<TranslationMediaFlow> mediaFlow;
        // The save panel of exports; none: nothing is exported.
        std::shared_ptr<FilePanels> filePanels;
    };

    // How far a delayed commit follows the last result message.
    static constexpr std::chrono::seconds saveDelay{1};

    explicit TranslationModel(Services services, QObject* parent = nullptr);
    ~TranslationModel() override;

    // The status text the session controls show for a state.
    static QString statusText(State state);

    // Published fields.
    TranslationMode mode() const { return m_mode; }
    bool workspacePresented() const { return m_workspacePresented; }
    bool mediaSetupPresented() const { return m_mediaSetupPresented; }
    const std::optional<TranslationRecord>& viewedRecord() const { return m_viewedRecord; }
    // The languages and voice options are saved for the account at every assignment.
    const QString& source() const { return m_source; }
    void setSource(const QString& source);
    const QString& target() const { return m_target; }
    void setTarget(const QString& target);
    bool speak() const { return m_speak; }
    void setSpeak(bool speak);
    bool strongNoiseReduction() const { return m_strongNoiseReduction; }
    void setStrongNoiseReduction(bool strong);
    double speechSpeed() const { return m_speechSpeed; }
    void setSpeechSpeed(double speed);
    State state() const { return m_state; }
    // The open record's lines; linesChanged follows every change. The presentation's transcript lists
    // them for views.
    const QList<TranslationLine>& lines() const { return m_presentation.transcript()->lines(); }
    // How the session is shown; one for the life of the model.
    TranslationPresentation* presentation() { return &m_presentation; }
    const TranslationPresentation* presentation() const { return &m_presentation; }
    const QList<TranslationRecord>& records() const { return m_records; }
    const std::optional<QString>& message() const { return m_message; }
    const std::optional<QUrl>& fileURL() const { return m_fileURL; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    double mediaAspectRatio() const { return m_mediaAspectRatio; }
    bool mediaHasVideo() const { return m_mediaHasVideo; }
    // A media file with a picture is loaded in the media mode: the floating window is its mini player,
    // and the shell's panel takes the mini player's title and sizes.
    bool usesMiniPlayer() const { return m_mode == TranslationMode::media && m_fileURL.has_value() && m_mediaHasVideo; }
    const QList<MediaAudioTrack>& audioTracks() const { return m_audioTracks; }
    std::optional<int> selectedAudioTrack() const { return m_selectedAudioTrack; }
    double buffered() const { return m_buffered; }

    // The player's state; not playing, at full volume and preparing nothing in a build without one.
    bool playing() const;
    bool preparingAudio() const;
    double volume() const;
    // Applies the volume to the playback at once.
    void setVolume(double volume);
    // Where the player draws the video: a view paints its frames and tells it whether it is on
    // screen. One for the life of the model; none in a build without a player.
    std::shared_ptr<VideoFrameSink> videoSurface() const;

    // No start permission is set, or the one set lets a session start. begin and start ask it and
    // refuse silently when it says no.
    bool startAllowed() const;
    // Asked by begin and start from now on; none lets every session start. The permission must
    // outlive the model or be replaced by none before it goes.
    void setStartPermission(const TranslationStartPermission* permission);
    // Whoever sets the permission calls this when anything it reads may have changed;
    // startAllowedChanged follows when the answer did.
    void reconsiderStart();

    // Plain fields that the session flows and the shell read.
    const std::optional<QUuid>& userID() const { return m_userID; }
    bool loadingPreferences() const { return m_loadingPreferences; }
    const QUuid& generation() const { return m_generation; }
    const QUuid& recordID() const { return m_recordID; }
    bool sessionFinished() const { return m_sessionFinished; }
    // Seconds of the open record's finished running stretches.
    double elapsed() const { return m_elapsed; }
    // The continuous time at which the current running stretch began.
    const std::optional<Clock::Duration>& startedAt() const { return m_startedAt; }
    // The open record's session time: elapsed plus the current stretch. sessionTimeChanged follows
    // every change of state and every whole second of a running stretch.
    double sessionTime() const;
    // Kept for the media file chosen last; it grants nothing on this system.
    const std::optional<QUrl>& scopeURL() const { return m_scopeURL; }
    bool persistenceBlocked() const { return m_persistenceBlocked; }
    qint64 saveRevision() const { return m_saveRevision; }
    const MediaCompletion& mediaCompletion() const { return m_mediaCompletion; }
    // A wait for the end of a media session, or its finishing, was begun and not cancelled since.
    bool mediaEndingPending() const { return m_mediaEnding != nullptr; }
    bool automaticOverlayShown() const { return m_automaticOverlayShown; }
    bool seeking() const { return m_seeking; }
    TranslationMode sessionMode() const { return m_sessionMode; }
    const QString& sessionSource() const { return m_sessionSource; }
    const QString& sessionTarget() const { return m_sessionTarget; }

    // A session is being prepared, runs or is being stopped.
    bool isActive() const;
    // The session task of `run` still owns the session: its generation is the current one and no
    // stop cancelled it.
    bool isCurrent(const TranslationSessionRun& run) const;
    // Applies the account's preferences and saved translations and resets every session and media
    // field; none signs out. An active session's record is committed for the account it belonged
    // to and its room and stream are stopped.
    void configure(std::optional<QUuid> userID);
    // Opens a mode from the translation screen with a fresh record, then starts it (or, for media,
    // asks for a file).
    void begin(TranslationMode mode);
    // Validates and starts a session, resuming the open record when the mode and languages are those
    // it was started with after a pause or failure.
    void start();
    // Tears the session down and commits its record; with `pause` the record stays open.
    QCoro::Task<void> stop(bool pause);
    // Inserts or replaces the open record at the front of records and saves the history.
    void commitRecord();
    // Ends the session of `generation` with the error's message, paused for resuming.
    void fail(std::exception_ptr error, QUuid generation);
    // Stops the session and closes the workspace and, in media mode, the media file.
    QCoro::Task<void> closeWorkspace();
    // "Return to translation" of the floating subtitles: the workspace is shown and brought forward.
    void returnToWorkspace();

    // The signed-in account's history file; none without an account.
    std::optional<QUrl> historyURL() const;
    // Saves records for the signed-in account, unless the saved file could not be read. While the
    // account's saved translations are still being read, the save waits for them and keeps them.
    void persistHistory();
    // Shows a saved record in the workspace, with its languages as the current ones; nothing while a
    // session is active or paused.
    void openRecord(const TranslationRecord& record);
    // Gives the record the trimmed title, at most 120 characters, and saves; nothing for a blank
    // title or an id that is not in records.
    void renameRecord(const QUuid& id, const QString& title);
    // Removes the record (the open one too, with its transcript) and saves, also when nothing went.
    void deleteRecord(const QUuid& id);
    // Asks the media flow for a file.
    void chooseMediaFile();
    // Writes the account's preferences from the current fields.
    void savePreferences();
    // The entry stored for the account, or none.
    std::optional<QVariantMap> loadPreferences(const QUuid& userID) const;
    // Exports the transcript's final lines as the current mode shows them, to the file the user
    // chooses in the save panel; nothing without lines. A failed write shows its message.
    void exportTranscript(TranscriptExport::Format format);

    // The media transport. Each action pauses a running session first and starts it again after,
    // so that the service sees every jump as a new task that begins at the new position.
    // Moves playback to `seconds`, clamped to the media; ignored while a seek is in progress, while
    // a session is being prepared or stopped, and for a time that is not finite.
    void seek(double seconds);
    // Pauses a running media session; otherwise starts (or resumes) one.
    void togglePlayback();
    // Makes another playable track the one translated: its words begin a new record.
    void selectAudioTrack(int id);
    // Ends the media session and shows the file and language setup again, the file still open.
    QCoro::Task<void> reopenMediaSetup();

private:
    friend class TranslationSessionHost;

    // The session side, for the session flows through TranslationSessionHost.
    void setMode(TranslationMode mode);
    void setWorkspacePresented(bool presented);
    void setMediaSetupPresented(bool presented);
    void setViewedRecord(std::optional<TranslationRecord> record);
    void setState(State state);
    void setLines(QList<TranslationLine> lines);
    void setRecords(QList<TranslationRecord> records);
    void setMessage(std::optional<QString> message);
    void setFileURL(std::optional<QUrl> url);
    void setPosition(double seconds);
    void setDuration(double seconds);
    void setMediaAspectRatio(double ratio);
    // Announces overlayUpdated when the value differs from the one before.
    void setMediaHasVideo(bool hasVideo);
    void setAudioTracks(QList<MediaAudioTrack> tracks);
    void setSelectedAudioTrack(std::optional<int> track);
    void setBuffered(double seconds);
    // Enters running for the current stretch of the session.
    void markRunning();
    // A result message of the session of `generation` (TranslationSessionHost).
    void handleRealtimeMessage(const QJsonObject& message, const QUuid& generation, const QString& prefix,
                               qint64 offsetMs);
    // Shows the floating subtitles: the automatic opening of a session flow.
    void showOverlay();
    // A chosen media file (TranslationSessionHost).
    void acceptMediaFile(const QUrl& url);
    // The end of the media's playback (or of its translation) may finish the session.
    void mediaPlaybackEnded();
    // Replaces the wait for the end of a media session: the previous one is cancelled; start and stop
    // cancel the one this returns.
    CancellationToken beginMediaEnding();

    // What a transport action remembers before it pauses the session.
    struct TransportStart
    {
        bool wasRunning = false;
        std::optional<QUrl> file;
        std::optional<QUuid> user;
    };
    TransportStart transportStart() const;
    // The file and the account are those the action began with, still in media mode.
    bool sameMedia(const TransportStart& start) const;
    static QCoro::Task<void> seekingTo(QPointer<TranslationModel> self, double seconds, TransportStart before);
    static QCoro::Task<void> switchingTrack(QPointer<TranslationModel> self, int id, TransportStart before);
    static QCoro::Task<void> reopeningMediaSetup(QPointer<TranslationModel> self);

signals:
    void modeChanged();
    void workspacePresentedChanged();
    void mediaSetupPresentedChanged();
    void viewedRecordChanged();
    void sourceChanged();
    void targetChanged();
    void speakChanged();
    void strongNoiseReductionChanged();
    void speechSpeedChanged();
    void stateChanged();
    void linesChanged();
    void recordsChanged();
    void messageChanged();
    void fileURLChanged();
    void positionChanged();
    void durationChanged();
    void mediaAspectRatioChanged();
    void mediaHasVideoChanged();
    // Follows the change of mode, file or video that changed usesMiniPlayer().
    void usesMiniPlayerChanged();
    void audioTracksChanged();
    void selectedAudioTrackChanged();
    void bufferedChanged();
    void playingChanged();
    void preparingAudioChanged();
    void volumeChanged();
    void startAllowedChanged();
    // The session time may read differently: the state changed, or a running stretch reached another
    // whole second.
    void sessionTimeChanged();

private:
    // One asynchronous task of the model: its cancellation and whoever waits for its end.
    struct TaskSlot
    {
        CancellationSource cancel;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;

        void finish();
    };
    struct Completion
    {
        std::shared_ptr<TaskSlot> slot;
        bool await_ready() const noexcept { return slot->done; }
        void await_suspend(std::coroutine_handle<> handle) { slot->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    template <typename T>
    bool assign(T& field, T value, void (TranslationModel::*changed)());
    void applyPreferences(const TranslationPreferences::Values& values);
    static void cancel(std::shared_ptr<TaskSlot>& slot);
    void wirePlayer();
    void stopDetached(std::shared_ptr<LiveTranslationRoom> room, std::shared_ptr<MediaTranslationStream> stream);
    void rearmSave();
    // Announces the session time, and runs its once-a-second announcement exactly while a stretch runs.
    void followSessionTime();
    static QCoro::Task<void> tickSessionTime(QPointer<TranslationModel> self, std::shared_ptr<Clock> clock,
                                             CancellationToken token);
    bool currentStop(const QUuid& account) const;

    static QCoro::Task<void> stopping(QPointer<TranslationModel> self, bool pause);
    static QCoro::Task<void> closing(QPointer<TranslationModel> self);
    static QCoro::Task<void> runSession(QPointer<TranslationModel> self, std::shared_ptr<TranslationSessionFlow> flow,
                                        TranslationSessionRun run, std::shared_ptr<TaskSlot> slot);
    static QCoro::Task<void> pauseAfterFailure(QPointer<TranslationModel> self, QUuid generation);
    static QCoro::Task<void> finishAfterTask(QPointer<TranslationModel> self, QUuid generation);
    static QCoro::Task<void> saveLater(QPointer<TranslationModel> self, std::shared_ptr<Clock> clock,
                                       std::shared_ptr<TaskSlot> slot);
    // The read of an account's saved translations at configure: done once `slot` is, with what it read.
    struct HistoryLoad
    {
        std::shared_ptr<TaskSlot> slot = std::make_shared<TaskSlot>();
        TranslationHistoryAccess::Reading reading;
    };
    static QCoro::Task<void> loadHistory(QPointer<TranslationModel> self,
                                         std::shared_ptr<TranslationHistoryAccess> history, QUrl url, QUuid account,
                                         std::shared_ptr<HistoryLoad> load);
    static QCoro::Task<void> saveHistory(QPointer<TranslationModel> self,
                                         std::shared_ptr<TranslationHistoryAccess> history, std::optional<QUuid> userID,
                                         QList<TranslationRecord> records, QUrl url, qint64 revision,
                                         std::shared_ptr<HistoryLoad> load, std::shared_ptr<TaskSlot> slot);

    Services m_services;

    TranslationMode m_mode = TranslationMode::microphone;
    bool m_workspacePresented = false;
    bool m_mediaSetupPresented = false;
    std::optional<TranslationRecord> m_viewedRecord;
    QString m_source = QStringLiteral("en");
    QString m_target = QStringLiteral("zh");
    bool m_speak = false;
    bool m_strongNoiseReduction = false;
    double m_speechSpeed = 1.0;
    State m_state = State::idle;
    TranslationPresentation m_presentation;
    QList<TranslationRecord> m_records;
    std::optional<QString> m_message;
    std::optional<QUrl> m_fileURL;
    double m_position = 0;
    double m_duration = 0;
    double m_mediaAspectRatio = 16.0 / 9.0;
    bool m_mediaHasVideo = false;
    QList<MediaAudioTrack> m_audioTracks;
    std::optional<int> m_selectedAudioTrack;
    double m_buffered = 0;

    std::optional<QUuid> m_userID;
    bool m_loadingPreferences = false;
    std::shared_ptr<LiveTranslationRoom> m_live;
    std::shared_ptr<MediaTranslationStream> m_stream;
    std::shared_ptr<TaskSlot> m_operation;
    QUuid m_generation = QUuid::createUuid();
    QUuid m_recordID = QUuid::createUuid();
    bool m_sessionFinished = false;
    double m_elapsed = 0;
    std::optional<Clock::Duration> m_startedAt;
    std::optional<CancellationSource> m_sessionTick;
    std::shared_ptr<TaskSlot> m_saveTask;
    // When the pending commit is due, on the continuous clock.
    Clock::Duration m_saveDeadline{};
    std::optional<QUrl> m_scopeURL;
    bool m_persistenceBlocked = false;
    qint64 m_saveRevision = 0;
    std::shared_ptr<TaskSlot> m_persistenceTask;
    std::shared_ptr<HistoryLoad> m_historyLoad;
    MediaCompletion m_mediaCompletion;
    std::shared_ptr<TaskSlot> m_mediaEnding;
    bool m_automaticOverlayShown = false;
    bool m_seeking = false;
    TranslationMode m_sessionMode = TranslationMode::microphone;
    QString m_sessionSource = QStringLiteral("en");
    QString m_sessionTarget = QStringLiteral("zh");
    const TranslationStartPermission* m_startPermission = nullptr;
    // The answer startAllowedChanged last told.
    bool m_startAllowed = true;
    // Taken anew by every configure: a stop that began for another account ends without effect.
    QUuid m_account = QUuid::createUuid();
};

// Every file of the model publishes its fields through it.
template <typename T>
bool TranslationModel::assign(T& field, T value, void (TranslationModel::*changed)())
{
    if (field == value) {
        return false;
    }
    field = std::move(value);
    emit(this->*changed)();
    return true;
}
