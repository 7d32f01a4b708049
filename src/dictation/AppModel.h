#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "core/CreateInputJob.h"
#include "core/InputIssue.h"
#include "core/OutputLanguage.h"
#include "dictation/AppJourneys.h"
#include "dictation/DictationSession.h"
#include "dictation/FloatingBarState.h"
#include "dictation/InputJourney.h"
#include "dictation/InputProductivity.h"
#include "dictation/ProductJourney.h"
#include "dictation/TextDelivery.h"
#include "dictation/TextDestination.h"
#include "platform/DesktopSettings.h"
#include "service/InputAPI.h"
#include "service/MacLoginProvider.h"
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
#include <QWindow>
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
// reads its properties or those of the objects it holds (the journeys, the dictation session, the
// floating bar's state), and the shell drives it. One instance lives on the UI thread for the life
// of the process. It holds the long-lived engines (translation sessions, updates, recorder,
// shortcut, text delivery, provider sign-in), wires them to the objects that act on them, and at
// start-up either restores the stored session or leaves the application signed out on the account
// page.
//
// Every property announces its change through its signal. No operation throws: a failure ends as
// `message` or as the dictation's shown `inputIssue`; an action refused because something is busy
// does nothing. Every coroutine checks that the model still exists after each suspension.
class AppModel : public QObject, private TranslationStartPermission, private UserActivity
{
    Q_OBJECT
    Q_PROPERTY(Page page READ page WRITE setPage NOTIFY pageChanged)
    // The journeys move only through the operations of `journeys` and the model's own.
    Q_PROPERTY(std::optional<InputJourney> inputJourney READ inputJourney NOTIFY inputJourneyChanged)
    Q_PROPERTY(std::optional<ProductJourney> productJourney READ productJourney NOTIFY productJourneyChanged)
    Q_PROPERTY(AppJourneys* journeys READ journeys CONSTANT)
    Q_PROPERTY(DictationSession* dictation READ dictation CONSTANT)
    Q_PROPERTY(FloatingBarState* bar READ bar CONSTANT)
    Q_PROPERTY(InputProductivity productivity READ productivity NOTIFY productivityChanged)
    Q_PROPERTY(std::optional<QUuid> userID READ userID NOTIFY userIDChanged)
    Q_PROPERTY(InputCache cache READ cache NOTIFY cacheChanged)
    Q_PROPERTY(std::optional<QString> message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool accountBusy READ accountBusy NOTIFY accountBusyChanged)
    Q_PROPERTY(bool syncBusy READ syncBusy NOTIFY syncBusyChanged)
    Q_PROPERTY(bool microphoneAllowed READ microphoneAllowed NOTIFY permissionsChanged)
    Q_PROPERTY(bool accessibilityAllowed READ accessibilityAllowed NOTIFY permissionsChanged)
    Q_PROPERTY(bool shortcutAvailable READ shortcutAvailable NOTIFY permissionsChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(QString outputLanguageLabel READ outputLanguageLabel NOTIFY outputLanguageLabelChanged)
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
    static constexpr QStringView accountIsGuestKey = u"accountIsGuest";
    static constexpr QStringView accountLabelKey = u"accountLabel";
    static constexpr QStringView productGuideKey = u"product.guide.v1";
    static constexpr QStringView metricsKeyPrefix = u"input.metrics.";
    static constexpr QStringView inputGuideKeyPrefix = u"input.guide.v1.";
    // "input.metrics." and "input.guide.v1." followed by the user id in upper case.
    static QString metricsKey(const QUuid& user);
    static QString inputGuideKey(const QUuid& user);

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
    // The dictations: their phase, result, issue and kept input, and their operations.
    DictationSession* dictation() const { return m_dictation; }
    // What the floating bar shows of itself.
    FloatingBarState* bar() const { return m_bar; }
    const InputProductivity& productivity() const { return m_productivity; }
    const std::optional<QUuid>& userID() const { return m_userID; }
    const InputCache& cache() const { return m_cache; }
    const std::optional<QString>& message() const { return m_message; }
    void setMessage(const std::optional<QString>& message);
    bool accountBusy() const { return m_accountBusy; }
    bool syncBusy() const { return m_syncBusy; }
    bool microphoneAllowed() const { return m_microphoneAllowed; }
    bool accessibilityAllowed() const { return m_accessibilityAllowed; }
    bool shortcutAvailable() const { return m_shortcutAvailable; }
    bool launchAtLogin() const { return m_launchAtLogin; }

    // Values derived from the state above, each announced by its own signal exactly when it changes.
    // "Original" for the default output language, else the language's name.
    const QString& outputLanguageLabel() const { return m_derived.outputLanguageLabel; }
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
    // A queued change of the cache conflicts with the service's version.
    bool hasSyncConflict() const;
    // The signed-in user has completed the voice-input guide; false when signed out.
    bool inputGuideCompleted() const;

    // Reads the microphone and accessibility permissions and starts or stops the shortcut.
    QCoro::Task<void> refreshPermissions();

    // The account side.
    // Opens the user's store: configures translations for the user, opens the shared store and the
    // repository, publishes the user, the cached copy and the productivity figures.
    QCoro::Task<void> openUserStore(QUuid user);
    // Synchronises the cache with the service, then reads the voice-input capabilities. One run at a
    // time: requests during a run cause exactly one further run.
    QCoro::Task<void> refreshCapabilities();
    // Back to signed out: no user, no repository, default cache, account page.
    void resetAccount();
    // Resets the account when the error is a refresh failure that ended the stored session.
    QCoro::Task<bool> resetIfSessionEnded(std::exception_ptr error);
    // Signs in with e-mail and password, or registers with the e-mailed code when one is given; on
    // success the user's store is open, one synchronisation has run and the translation page shows.
    QCoro::Task<void> signInWithEmail(QString email, QString password, std::optional<QString> code = std::nullopt);
    // Asks the service to e-mail a registration code, or a password-reset code. True when it took the
    // request; a failure ends as `message`. They run beside anything else: the caller guards them.
    QCoro::Task<bool> sendCode(QString email);
    QCoro::Task<bool> requestPasswordReset(QString email);
    // Sets a new password with the e-mailed reset code, holding `accountBusy` while it runs. True when
    // the service took it; a failure ends as `message`. Refused (false) while an account action runs.
    QCoro::Task<bool> confirmPasswordReset(QString email, QString code, QString password);
    // Signs in with Google or Apple, presented over `authenticationWindow`.
    QCoro::Task<void> signInWithProvider(MacLoginProvider provider);
    // Deletes the stored session and returns to the signed-out state.
    QCoro::Task<void> signOut();
    // Takes the service's version after a conflict: drops the queued changes the service refused as
    // stale, synchronises and publishes the result for the same user; a failure becomes the message.
    // It counts as a synchronisation (syncBusy); while another runs it does nothing.
    QCoro::Task<void> reloadCache();
    // The window that presents a provider sign-in (the main window, set by the application delegate).
    QPointer<QWindow> authenticationWindow;

    // Preferences, vocabulary and settings. An edit changes the local copy first, publishes it and then
    // synchronises; a problem ends as `message`.
    QCoro::Task<void> requestMicrophoneAccess();
    void setLaunchAtLogin(bool enabled);
    // Applies `mutation` to the user's preferences, saves them and synchronises; refused while a
    // dictation runs or an update installs.
    QCoro::Task<void> updatePreferences(std::function<void(InputPreferences&)> mutation);
    // Sets the output language: a tag chooses that language, none keeps the spoken one.
    static void applyOutputLanguage(InputPreferences& preferences, const std::optional<QString>& tag);
    QCoro::Task<void> setOutputLanguage(std::optional<QString> tag);
    // The style instructions, cut to the length their editor allows.
    QCoro::Task<void> setCustomPrompt(QString text);
    QCoro::Task<void> saveCustomPrompt(QString text);
    // Adds or removes a spoken-language hint (at most three) or a favourite language (at most six).
    QCoro::Task<void> toggleInputLanguageHint(QString code);
    QCoro::Task<void> toggleFavoriteLanguage(QString code);
    // Adds a word of the personal dictionary or a snippet; true when saved.
    QCoro::Task<bool> saveDictionaryEntry(QString term);
    QCoro::Task<bool> saveSnippet(QString trigger, QString expansion);
    // Deletes a word (`dictionary`) or a snippet of the user's store; true when the store took it. The
    // returned copy is shown only while the same user is signed in; a refusal ends as `message`.
    QCoro::Task<bool> deleteVocabularyEntry(QUuid id, qint64 revision, bool dictionary);
    // The signed-in account's name as the account views show it.
    QString accountLabel() const;
    // The desktop's settings for "Privacy_Microphone" (its sound settings) or "Privacy_Accessibility"
    // (its accessibility settings, after turning the session's accessibility switch on). Where the
    // desktop has no such settings program, `message` says where to look instead.
    QCoro::Task<void> openPrivacySettings(QString anchor);
    // The desktop's sound settings, where the microphone is chosen.
    QCoro::Task<void> openSoundSettings();
    // The desktop's keyboard settings, where the Fn key is kept from opening anything else.
    QCoro::Task<void> openKeyboardSettings();
    // The product web site's contact page in the user's browser.
    void openContactPage();
    // A page of the product web site ("/privacy-policy") in the user's browser; only over https, so a
    // site base of any other scheme opens nothing. False when nothing was opened.
    bool openWebsitePage(const QString& path);

signals:
    void pageChanged();
    void inputJourneyChanged();
    void productJourneyChanged();
    void productivityChanged();
    void userIDChanged();
    void cacheChanged();
    void messageChanged();
    void accountBusyChanged();
    void syncBusyChanged();
    void permissionsChanged();
    void launchAtLoginChanged();
    void outputLanguageLabelChanged();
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
    friend class DictationSession;
    friend class FloatingBarState;
    // Places the journeys directly, for tests that begin on a given step.
    friend class AppModelTesting;

    void setInputJourney(const std::optional<InputJourney>& journey);
    void setProductJourney(const std::optional<ProductJourney>& journey);

    QCoro::Task<void> startUp();
    QCoro::Task<void> restoreSession();
    // Runs an identity request that answers nothing; its failure ends as `message`. True when it worked.
    QCoro::Task<bool> reportIdentityRequest(std::function<QCoro::Task<void>()> request);
    // What both sign-ins do once the service has accepted the user.
    QCoro::Task<void> completeSignIn(QUuid user, QString label);
    // Publishes a saved cache and synchronises it.
    void publishSaved(const InputCache& cache);
    // Runs `save` on the user's store and publishes what it saved while that user is still the one
    // signed in. `settled` runs once the save has ended, either way, if the model is still there.
    // False when the model has gone or the save failed (its message then shown).
    QCoro::Task<bool> saveThenPublish(std::shared_ptr<InputRepository> repository,
                                      std::function<QCoro::Task<InputCache>(InputRepository&)> save,
                                      std::function<void()> settled = {});
    QCoro::Task<void> openDesktopSettings(DesktopSettings::Pane pane, bool enableAccessibility);

    // The derived values as the state now gives them.
    struct Derived
    {
        QString outputLanguageLabel;
        bool inputReady = false;
        bool inputPermissionsReady = false;
        bool translationMayStart = true;
    };
    Derived derive() const;
    // Recomputes the derived values and announces those that changed; called after every change of
    // the state they read.
    void publishDerived();
    void setUserID(const std::optional<QUuid>& user);
    void setCache(const InputCache& cache);
    void setProductivity(const InputProductivity& productivity);
    void setAccountBusy(bool busy);
    void setSyncBusy(bool busy);
    // What the translation model and the update driver ask of the dictation side.
    bool permitsTranslationStart() const override;
    bool userBusy() const override;
    InputAPI makeAPI(const QUuid& user) const;

    Services m_services;
    bool m_startingUp = true;
    AppJourneys* m_journeys = nullptr;
    DictationSession* m_dictation = nullptr;
    FloatingBarState* m_bar = nullptr;

    Page m_page = Page::translation;
    std::optional<InputJourney> m_inputJourney;
    std::optional<ProductJourney> m_productJourney;
    InputProductivity m_productivity;
    std::optional<QUuid> m_userID;
    InputCache m_cache;
    std::optional<QString> m_message;
    bool m_accountBusy = false;
    bool m_syncBusy = false;
    bool m_microphoneAllowed = false;
    bool m_accessibilityAllowed = false;
    bool m_shortcutAvailable = false;
    bool m_launchAtLogin = false;
    Derived m_derived;
    bool m_syncAgain = false;
    // Edits published so far: a sync that saw this change while it ran reads the stored cache again.
    quint64 m_cacheEdits = 0;
    std::shared_ptr<InputRepository> m_repository;
    // The preferences last handed to a repository by edits whose saves have not returned yet: a
    // further edit of the same user builds on them, so that quick edits in a row do not undo each other.
    std::optional<InputPreferences> m_editedPreferences;
    std::shared_ptr<InputRepository> m_editedRepository;
    int m_preferenceSaves = 0;
    // A sign-out is deleting the stored session.
    bool m_signingOut = false;
};
