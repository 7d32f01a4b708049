#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "core/CreateInputJob.h"
#include "core/InputIssue.h"
#include "core/OutputLanguage.h"
#include "dictation/AccountSession.h"
#include "dictation/AppJourneys.h"
#include "dictation/DictationSession.h"
#include "dictation/FloatingBarState.h"
#include "dictation/InputJourney.h"
#include "dictation/InputProductivity.h"
#include "dictation/PreferencesEditor.h"
#include "dictation/ProductJourney.h"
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
// reads its properties or those of the objects it holds (the journeys, the account, the editor of
// the user's preferences, the dictation session, the floating bar's state), and the shell drives
// it. One instance lives on the UI thread for the life of the process. It holds the long-lived
// engines (translation sessions, updates, recorder, shortcut, text delivery, provider sign-in),
// wires them to the objects that act on them, and at start-up either restores the stored session
// or leaves the application signed out on the account page.
//
// Every property announces its change through its signal. No operation throws: a failure ends as
// `message` or as the dictation's shown `inputIssue`; an action refused because something is busy
// does nothing. Every coroutine checks that the model still exists after each suspension.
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
    Q_PROPERTY(DictationSession* dictation READ dictation CONSTANT)
    Q_PROPERTY(FloatingBarState* bar READ bar CONSTANT)
    Q_PROPERTY(InputProductivity productivity READ productivity NOTIFY productivityChanged)
    Q_PROPERTY(std::optional<QString> message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool microphoneAllowed READ microphoneAllowed NOTIFY permissionsChanged)
    Q_PROPERTY(bool accessibilityAllowed READ accessibilityAllowed NOTIFY permissionsChanged)
    Q_PROPERTY(bool shortcutAvailable READ shortcutAvailable NOTIFY permissionsChanged)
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
    // The signed-in account, and the editor of the user's preferences, dictionary and snippets.
    AccountSession* account() const { return m_account; }
    PreferencesEditor* preferences() const { return m_preferences; }
    // The dictations: their phase, result, issue and kept input, and their operations.
    DictationSession* dictation() const { return m_dictation; }
    // What the floating bar shows of itself.
    FloatingBarState* bar() const { return m_bar; }
    const InputProductivity& productivity() const { return m_productivity; }
    const std::optional<QString>& message() const { return m_message; }
    void setMessage(const std::optional<QString>& message);
    bool microphoneAllowed() const { return m_microphoneAllowed; }
    bool accessibilityAllowed() const { return m_accessibilityAllowed; }
    bool shortcutAvailable() const { return m_shortcutAvailable; }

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
    // The signed-in user has completed the voice-input guide; false when signed out.
    bool inputGuideCompleted() const;

    // Reads the microphone and accessibility permissions and starts or stops the shortcut.
    QCoro::Task<void> refreshPermissions();

signals:
    void pageChanged();
    void inputJourneyChanged();
    void productJourneyChanged();
    void productivityChanged();
    void messageChanged();
    void permissionsChanged();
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
    void setProductivity(const InputProductivity& productivity);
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

    Services m_services;
    AccountSession* m_account;
    PreferencesEditor* m_preferences;
    bool m_startingUp = true;
    AppJourneys* m_journeys = nullptr;
    DictationSession* m_dictation = nullptr;
    FloatingBarState* m_bar = nullptr;

    Page m_page = Page::translation;
    std::optional<InputJourney> m_inputJourney;
    std::optional<ProductJourney> m_productJourney;
    InputProductivity m_productivity;
    std::optional<QString> m_message;
    bool m_microphoneAllowed = false;
    bool m_accessibilityAllowed = false;
    bool m_shortcutAvailable = false;
    Derived m_derived;
};
