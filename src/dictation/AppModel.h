#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "core/CreateInputJob.h"
#include "core/InputIssue.h"
#include "core/OutputLanguage.h"
#include "dictation/AccountSession.h"
#include "dictation/AppJourneys.h"
#include "dictation/DictationGesture.h"
#include "dictation/DictationPhase.h"
#include "dictation/InputJourney.h"
#include "dictation/InputProductivity.h"
#include "dictation/MicrophoneActivity.h"
#include "dictation/PreferencesEditor.h"
#include "dictation/ProductJourney.h"
#include "dictation/ShortcutChoice.h"
#include "dictation/TextDelivery.h"
#include "dictation/TextDestination.h"
#include "platform/DesktopSettings.h"
#include "service/InputAPI.h"
#include "service/ServiceContext.h"
#include "store/InputCache.h"
#include "translation/TranslationStartPermission.h"
#include "updates/UserActivity.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppUpdates;
class Clipboard;
class GlobalShortcut;
class InputCredentialStore;
class InputRepository;
class LoginItemService;
class MacAudioRecorder;
class MacClientTelemetry;
class MacIdentity;
class MacProviderSignIn;
class MicrophonePermission;
class QSettings;
class TranslationModel;

// The application's central state: every screen of voice input, settings, account and onboarding
// reads its properties, and the shell drives it. One instance lives on the UI thread for the life of
// the process. It holds the long-lived engines (translation sessions, updates, recorder, shortcut,
// text delivery, provider sign-in), connects their callbacks to its own operations, and at start-up
// either restores the stored session or leaves the application signed out on the account page.
//
// Every property announces its change through its signal. No operation throws: a failure ends as
// `message` or as the shown `inputIssue`; an action refused because something is busy does nothing.
//
// Asynchronous work guards itself: a dictation's steps carry the dictation's generation and end
// silently once it is no longer current, and every coroutine checks that the model still exists
// after each suspension.
class AppModel : public QObject,
                 private TranslationStartPermission,
                 private UserActivity,
                 private AccountSession::Host,
                 private PreferencesEditor::Host
{
    Q_OBJECT
    Q_PROPERTY(Page page READ page WRITE setPage NOTIFY pageChanged)
    // The journeys move only through the operations of `journeys` and the model's own.
    Q_PROPERTY(std::optional<InputJourney> inputJourney READ inputJourney NOTIFY inputJourneyChanged)
    Q_PROPERTY(std::optional<ProductJourney> productJourney READ productJourney NOTIFY productJourneyChanged)
    Q_PROPERTY(AppJourneys* journeys READ journeys CONSTANT)
    Q_PROPERTY(AccountSession* account READ account CONSTANT)
    Q_PROPERTY(PreferencesEditor* preferences READ preferences CONSTANT)
    Q_PROPERTY(InputProductivity productivity READ productivity NOTIFY productivityChanged)
    Q_PROPERTY(DictationPhase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(std::optional<QString> message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool showInputFailure READ showInputFailure WRITE setShowInputFailure NOTIFY showInputFailureChanged)
    Q_PROPERTY(std::optional<InputIssue> inputIssue READ inputIssue NOTIFY inputIssueChanged)
    Q_PROPERTY(bool microphoneAllowed READ microphoneAllowed NOTIFY permissionsChanged)
    Q_PROPERTY(bool accessibilityAllowed READ accessibilityAllowed NOTIFY permissionsChanged)
    Q_PROPERTY(bool shortcutAvailable READ shortcutAvailable NOTIFY permissionsChanged)
    Q_PROPERTY(QString practiceText READ practiceText WRITE setPracticeText NOTIFY practiceTextChanged)
    Q_PROPERTY(QString lastText READ lastText NOTIFY lastResultChanged)
    Q_PROPERTY(QString lastTranscript READ lastTranscript NOTIFY lastResultChanged)
    Q_PROPERTY(bool showLastResult READ showLastResult WRITE setShowLastResult NOTIFY lastResultChanged)
    Q_PROPERTY(bool floatingBarExpanded READ floatingBarExpanded NOTIFY floatingBarExpandedChanged)
    Q_PROPERTY(bool showBar READ showBar WRITE setShowBar NOTIFY showBarChanged)
    Q_PROPERTY(bool barVisible READ barVisible NOTIFY presentationChanged)
    Q_PROPERTY(ShortcutChoice shortcutChoice READ shortcutChoice WRITE setShortcutChoice NOTIFY shortcutChoiceChanged)
    Q_PROPERTY(MicrophoneActivity microphoneActivity READ microphoneActivity NOTIFY microphoneActivityChanged)
    Q_PROPERTY(double recordingElapsed READ recordingElapsed NOTIFY recordingElapsedChanged)
    Q_PROPERTY(QString outputLanguageLabel READ outputLanguageLabel NOTIFY outputLanguageLabelChanged)
    Q_PROPERTY(bool barCollapsed READ barCollapsed NOTIFY barCollapsedChanged)
    Q_PROPERTY(bool inputReady READ inputReady NOTIFY inputReadyChanged)
    Q_PROPERTY(bool inputPermissionsReady READ inputPermissionsReady NOTIFY inputPermissionsReadyChanged)
    Q_PROPERTY(bool translationMayStart READ translationMayStart NOTIFY translationStartChanged)

public:
    // The main window's pages, in the sidebar's order (their titles and symbols: SidebarPages).
    enum class Page
    {
        home,
        translation,
        crossApp,
        localVideo,
        history,
        inputHistory,
        dictionary,
        snippets,
        settings,
        account,
    };
    Q_ENUM(Page)

    // The user-defaults keys.
    static constexpr QStringView showBarKey = u"showBar";
    static constexpr QStringView shortcutKey = u"shortcut";
    static constexpr QStringView productGuideKey = u"product.guide.v1";
    static constexpr QStringView metricsKeyPrefix = u"input.metrics.";
    static constexpr QStringView inputGuideKeyPrefix = u"input.guide.v1.";
    // "input.metrics." and "input.guide.v1." followed by the user id in upper case.
    static QString metricsKey(const QUuid& user);
    static QString inputGuideKey(const QUuid& user);

    // The floating bar collapses this long after the pointer has left it.
    static constexpr Clock::Duration barCollapseDelay = std::chrono::milliseconds(240);
    // A recording shorter than this is dropped without a word.
    static constexpr double shortestRecordingSeconds = 0.25;
    // A failed dictation's input, and the last result, are kept this long.
    static constexpr Clock::Duration keptInputLifetime = std::chrono::seconds(900);
    static constexpr Clock::Duration resultLifetime = std::chrono::seconds(900);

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

    // Everything the model works with, made by the composition root (or by a test, with fakes).
    struct Services
    {
        std::shared_ptr<QSettings> settings;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<TranslationModel> translations;
        std::shared_ptr<AppUpdates> updates;
        std::shared_ptr<MacAudioRecorder> recorder;
        std::shared_ptr<GlobalShortcut> shortcut;
        std::shared_ptr<TextDelivery> delivery;
        std::shared_ptr<MacProviderSignIn> providerLogin;
        std::shared_ptr<MacClientTelemetry> telemetry;
        std::shared_ptr<MacIdentity> identity;
        // The stored session; every call blocks, so the model calls it in the background.
        std::shared_ptr<InputCredentialStore> credentialStore;
        std::shared_ptr<LoginItemService> loginItem;
        std::shared_ptr<MicrophonePermission> microphonePermission;
        // Where the copy operations put their text.
        std::shared_ptr<Clipboard> clipboard;
        // How the user's service clients (InputAPI) and repository are made.
        ServiceContext service;
        InputAPI::Services session;
        // The shared store's root; none: the default one.
        std::optional<QString> storeRoot;
        // The desktop's own settings, where the user allows the microphone and accessibility.
        std::shared_ptr<DesktopSettings> desktopSettings;
        // The product web site's base address, and how a page of it reaches the user's browser.
        QUrl website;
        std::function<bool(const QUrl&)> openURL;
    };

    // Runs the start-up: reads the defaults, wires the engines, switches telemetry on, then (in the
    // background) refreshes the permissions and restores the stored session.
    explicit AppModel(Services services, QObject* parent = nullptr);
    ~AppModel() override;

    // The permission refresh and the session restore of the start-up are still running.
    bool isStartingUp() const { return m_startingUp; }

    // The models of the translation screens and of the update views, which views observe. The
    // other engines stay behind this model (the shell reaches them through AppModelEngines).
    TranslationModel& translations() const { return *m_services.translations; }
    AppUpdates& updates() const { return *m_services.updates; }

    // Asks the shell to bring the main window to the front (windowRequested).
    void showWindow();

    // Published state.
    Page page() const { return m_page; }
    void setPage(Page page);
    const std::optional<InputJourney>& inputJourney() const { return m_inputJourney; }
    const std::optional<ProductJourney>& productJourney() const { return m_productJourney; }
    // The rules of the voice-input guide and the product tour, which move the two journeys.
    AppJourneys* journeys() const { return m_journeys; }
    // The signed-in account, and the editor of the user's preferences, dictionary and snippets.
    AccountSession* account() const { return m_account; }
    PreferencesEditor* preferences() const { return m_preferences; }
    const InputProductivity& productivity() const { return m_productivity; }
    DictationPhase phase() const { return m_phase; }
    const std::optional<QString>& message() const { return m_message; }
    void setMessage(const std::optional<QString>& message);
    bool showInputFailure() const { return m_showInputFailure; }
    void setShowInputFailure(bool show);
    const std::optional<InputIssue>& inputIssue() const { return m_inputIssue; }
    bool microphoneAllowed() const { return m_microphoneAllowed; }
    bool accessibilityAllowed() const { return m_accessibilityAllowed; }
    bool shortcutAvailable() const { return m_shortcutAvailable; }
    const QString& practiceText() const { return m_practiceText; }
    void setPracticeText(const QString& text);
    const QString& lastText() const { return m_lastText; }
    const QString& lastTranscript() const { return m_lastTranscript; }
    bool showLastResult() const { return m_showLastResult; }
    void setShowLastResult(bool show);
    bool floatingBarExpanded() const { return m_floatingBarExpanded; }
    // Persisted under "showBar".
    bool showBar() const { return m_showBar; }
    void setShowBar(bool show);
    // Persisted under "shortcut" and handed to the shortcut (which drops its gesture).
    ShortcutChoice shortcutChoice() const { return m_shortcutChoice; }
    void setShortcutChoice(ShortcutChoice choice);
    // Whether this session's keyboard can give the shortcut at all: Fn only where the keyboard
    // reports it (many keep it in their firmware), so choosing it elsewhere would end input.
    bool shortcutSupported(ShortcutChoice choice) const;
    // The recorder's level meter, silent while nothing records: what the level bars show.
    const MicrophoneActivity& microphoneActivity() const { return m_microphoneActivity; }
    // Seconds the current recording has run; 0 when one starts, kept after it stops.
    double recordingElapsed() const { return m_recordingElapsed; }

    // Values derived from the state above, each announced by its own signal exactly when it changes.
    // "Original" for the default output language, else the language's name.
    const QString& outputLanguageLabel() const { return m_derived.outputLanguageLabel; }
    // The bar is drawn collapsed: idle or delivered, and not expanded.
    bool barCollapsed() const { return m_derived.barCollapsed; }
    // Signed in, with microphone, accessibility and the shortcut available.
    bool inputReady() const { return m_derived.inputReady; }
    // Microphone, accessibility and the shortcut are all available.
    bool inputPermissionsReady() const { return m_derived.inputPermissionsReady; }
    // What the translation model's start permission answers: no dictation (nor a start whose
    // permission check runs), no account operation, no update installing, no tour and no guide.
    bool translationMayStart() const { return m_derived.translationMayStart; }

    // Values computed on every read.
    // The output language in effect: the dictation's own copy while one runs, else the cached one.
    OutputLanguage outputLanguage() const;
    // The signed-in user has completed the voice-input guide; false when signed out.
    bool inputGuideCompleted() const;
    // The floating bar is on screen: signed in, no tour and no guide, the guide completed once, the
    // bar wanted (or a dictation running), and no translation session active. presentationChanged
    // follows every change that may change it.
    bool barVisible() const;

    // The floating bar, driven by its hover tracking, popover and menus.
    bool barHovered() const { return m_barHovered; }
    bool barPopoverPresented() const { return m_barPopoverPresented; }
    void setBarHovered(bool hovering);
    void setBarPopoverPresented(bool presented);
    void barMenuOpened(quintptr menu);
    // A bar menu has stopped tracking; true when it was one of the open bar menus.
    bool barMenuClosed(quintptr menu);

    // Dictation control.
    void handleShortcutAction(DictationGesture::Action action);
    void startDictation(bool practice);
    void finishDictation();
    void resetDictation();
    void translateSelection();
    // Turns an error into the shown issue; no stage: derived from the phase.
    void fail(std::exception_ptr error, std::optional<InputIssue::Stage> stage = std::nullopt);
    void recorderFailed(std::exception_ptr error);
    // Reads the microphone and accessibility permissions and starts or stops the shortcut.
    QCoro::Task<void> refreshPermissions();

    void copyLastText();
    void copySupportDetails();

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

    void clearLastResult();

signals:
    void pageChanged();
    void inputJourneyChanged();
    void productJourneyChanged();
    void productivityChanged();
    void phaseChanged();
    void messageChanged();
    void showInputFailureChanged();
    void inputIssueChanged();
    void permissionsChanged();
    void practiceTextChanged();
    void lastResultChanged();
    void floatingBarExpandedChanged();
    void showBarChanged();
    void shortcutChoiceChanged();
    void microphoneActivityChanged();
    void recordingElapsedChanged();
    void outputLanguageLabelChanged();
    void barCollapsedChanged();
    void inputReadyChanged();
    void inputPermissionsReadyChanged();
    // translationMayStart changed.
    void translationStartChanged();
    // The translation model's state changed (views that show it through this model re-render).
    void translationsChanged();
    // The start-up's permission refresh and session restore have ended.
    void startupFinished();
    // The main window is to come to the front.
    void windowRequested();
    // Anything that decides the floating bar's size or visibility may have changed: the shell
    // re-places it and shows or hides it.
    void presentationChanged();

private:
    friend class AppModelEngines;
    friend class AppJourneys;
    // Places the journeys directly, for tests that begin on a given step.
    friend class AppModelTesting;

    void setInputJourney(const std::optional<InputJourney>& journey);
    void setProductJourney(const std::optional<ProductJourney>& journey);

    void startFromShortcut();
    QCoro::Task<void> startUp();
    QCoro::Task<void> startDictationChecked(bool practice, QUuid generation);
    QCoro::Task<void> finishRecording(QUuid generation);
    QCoro::Task<void> translateSelectionIn(QUuid generation);
    QCoro::Task<void> failAfterSessionCheck(std::exception_ptr error, InputIssue::Stage stage, QUuid generation);
    QCoro::Task<void> collapseBarLater(CancellationToken token);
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
    // The derived values as the state now gives them.
    struct Derived
    {
        QString outputLanguageLabel;
        bool barCollapsed = true;
        bool inputReady = false;
        bool inputPermissionsReady = false;
        bool translationMayStart = true;
    };
    Derived derive() const;
    // Recomputes the derived values and announces those that changed; called after every change of
    // the state they read.
    void publishDerived();
    void followRecorder();
    void setProductivity(const InputProductivity& productivity);
    void setInputIssue(const std::optional<InputIssue>& issue);
    void setFloatingBarExpanded(bool expanded);
    void setLastResult(const QString& text, const QString& transcript, bool show);
    void cancelBarCollapse();
    void cancelOperation();
    // What the translation model and the update driver ask of the dictation side.
    bool permitsTranslationStart() const override;
    bool userBusy() const override;
    // What the account and the editor ask of the dictation side and the pages.
    bool dictationBusy() const override;
    void showMessage(const std::optional<QString>& message) override;
    void requestWindow() override;
    void abandonDictation() override;
    void dropLastResult() override;
    void storeFailed(std::exception_ptr error) override;
    void userPublished() override;
    void userStoreRead(const QUuid& user, const InputCache& cache) override;
    QCoro::Task<void> synchronise() override;
    void signedIn() override;
    void userLeft() override;
    QCoro::Task<void> rereadPermissions() override;
    bool microphoneGranted() const override;
    // The dictation's steps reach the user's store, its refresh failures and the desktop's settings
    // through the account and the editor.
    void setCache(const InputCache& cache);
    QCoro::Task<bool> resetIfSessionEnded(std::exception_ptr error);
    QCoro::Task<void> requestMicrophoneAccess();
    QCoro::Task<void> openPrivacySettings(QString anchor);
    QCoro::Task<void> openSoundSettings();
    void openContactPage();
    void resetShortcutGesture();
    void setShortcutActive(bool active);
    InputAPI makeAPI(const QUuid& user) const;
    void copyText(const QString& text) const;

    Services m_services;
    AccountSession* m_account;
    PreferencesEditor* m_preferences;
    // The account's user and store and the editor's copy, as the dictation's steps read them.
    const std::optional<QUuid>& m_userID;
    const InputCache& m_cache;
    struct AccountBusy
    {
        const AccountSession* account;
        explicit operator bool() const { return account->accountBusy(); }
    };
    const AccountBusy m_accountBusy;
    const std::shared_ptr<InputRepository>& m_repository;
    bool m_startingUp = true;
    AppJourneys* m_journeys = nullptr;

    Page m_page = Page::translation;
    std::optional<InputJourney> m_inputJourney;
    std::optional<ProductJourney> m_productJourney;
    InputProductivity m_productivity;
    // When the recording began, on the continuous clock.
    std::optional<Clock::Duration> m_captureStartedAt;
    QSet<QUuid> m_recordedJobs;
    DictationPhase m_phase = DictationPhase::idle;
    std::optional<QString> m_message;
    bool m_showInputFailure = false;
    std::optional<InputIssue> m_inputIssue;
    std::optional<QUuid> m_inputTelemetryID;
    bool m_microphoneAllowed = false;
    bool m_accessibilityAllowed = false;
    bool m_shortcutAvailable = false;
    QString m_practiceText;
    QString m_lastText;
    QString m_lastTranscript;
    bool m_showLastResult = false;
    bool m_floatingBarExpanded = false;
    bool m_barPopoverPresented = false;
    bool m_barHovered = false;
    QSet<quintptr> m_barMenus;
    std::optional<CancellationSource> m_barCollapse;
    bool m_showBar = true;
    ShortcutChoice m_shortcutChoice = ShortcutChoice::controlOption;
    MicrophoneActivity m_microphoneActivity = MicrophoneActivity::silent();
    double m_recordingElapsed = 0;
    Derived m_derived;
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
