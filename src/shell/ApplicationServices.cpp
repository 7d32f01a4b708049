#include "shell/ApplicationServices.h"

#include "core/ApplicationInfo.h"
#include "core/Background.h"
#include "dictation/GlobalShortcut.h"
#include "dictation/MacAudioRecorder.h"
#include "dictation/PasteboardLease.h"
#include "dictation/TextDelivery.h"
#include "platform/linux/AtspiFocusedElementReader.h"
#include "platform/linux/LibVlcMediaEngine.h"
#include "platform/linux/QtClipboard.h"
#include "platform/linux/QtMicrophone.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "platform/linux/SessionMicrophonePermission.h"
#include "platform/linux/X11KeyEventSource.h"
#include "platform/linux/XTestSyntheticPaste.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/linux/XdgDesktopSettings.h"
#include "service/InputAuthentication.h"
#include "service/MacClientTelemetry.h"
#include "service/MacIdentity.h"
#include "service/MacProviderSignIn.h"
#include "store/InputCredentialStore.h"
#include "translation/LocalMediaPlayer.h"
#include "translation/PlaybackAudioConverter.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationModel.h"
#include "translation/UserDefaultsPreferenceStore.h"
#include "ui/translation/QtFilePanels.h"
#include "updates/AppUpdates.h"
#include "updates/AppcastUpdater.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>

AppModel::Services ApplicationServices::make(const ServiceContext& context, std::shared_ptr<QSettings> settings,
                                             std::shared_ptr<PasteboardLease>* leaseOut)
{
    const std::shared_ptr<Clock> clock = context.clock;
    const auto credentialStore =
        std::make_shared<InputCredentialStore>(std::make_shared<SecretServiceKeychain>(), clock);

    MacProviderSignIn::Dependencies signIn;
    signIn.context = context;
    signIn.openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    signIn.info = ApplicationInfo::main();

    MacClientTelemetry::Dependencies telemetry;
    telemetry.credentials = credentialStore;
    telemetry.context = context;

    // Updates come over a session of their own: an archive download may run far longer than the
    // service's requests may. Quitting for an installation goes through the application's own quit.
    AppUpdates::Dependencies updates;
    updates.makeUpdater = AppcastUpdater::factory(
        AppcastUpdater::buildConfiguration(std::make_shared<HttpTransport>(AppcastUpdater::transportOptions()), clock,
                                           settings, [] { QCoreApplication::quit(); }));
    updates.clock = clock;
    updates.openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    const auto clipboard = std::make_shared<QtClipboard>();
    const auto lease = std::make_shared<PasteboardLease>(clipboard, clock);
    if (leaseOut != nullptr) {
        *leaseOut = lease;
    }

    // Recordings left behind by an earlier run that ended while recording.
    auto purging = Background::run([] {
        try {
            MacAudioRecorder::purgeCaptures();
        } catch (...) {
        }
    });
    Q_UNUSED(purging);

    const auto clientTelemetry = std::make_shared<MacClientTelemetry>(std::move(telemetry));

    // The live and media session flows join the model as they come; until then a session that needs
    // one fails as unreachable. The preferences live in the user's defaults; the file panels belong
    // to whichever window is active when one opens.
    TranslationModel::Services translations;
    translations.clock = clock;
    translations.telemetry = clientTelemetry;
    translations.player =
        std::make_shared<LocalMediaPlayer>(LibVlcMediaEngine::factory(), clock, &PlaybackAudioConverter::prepare);
    translations.history = std::make_shared<TranslationHistoryStore>();
    translations.preferences = std::make_shared<UserDefaultsPreferenceStore>(settings);
    translations.filePanels = std::make_shared<QtFilePanels>([] { return QApplication::activeWindow(); });

    return AppModel::Services{
        .settings = settings,
        .clock = clock,
        .translations = std::make_shared<TranslationModel>(std::move(translations)),
        .updates = std::make_shared<AppUpdates>(std::move(updates)),
        .recorder = std::make_shared<MacAudioRecorder>(clock, std::make_unique<QtMicrophone>(clock)),
        .shortcut = std::make_shared<GlobalShortcut>(std::make_shared<X11KeyEventSource>(), clock),
        .delivery = std::make_shared<TextDelivery>(std::make_shared<AtspiFocusedElementReader>(),
                                                   std::make_shared<XTestSyntheticPaste>(), lease, clock),
        .providerLogin = std::make_shared<MacProviderSignIn>(std::move(signIn)),
        .telemetry = clientTelemetry,
        .identity = std::make_shared<MacIdentity>(context, credentialStore, settings),
        .credentialStore = credentialStore,
        .loginItem = std::make_shared<XdgAutostartLoginItem>(
            QStringLiteral("app.quibrel.Quibrel"), QStringLiteral("Quibrel"), QCoreApplication::applicationFilePath()),
        .microphonePermission = std::make_shared<SessionMicrophonePermission>(),
        .clipboard = clipboard,
        .service = context,
        .session = {std::make_shared<InputAuthentication>(context, credentialStore), credentialStore},
        .storeRoot = std::nullopt,
        .desktopSettings = std::make_shared<XdgDesktopSettings>(),
        .website = QUrl(QStringLiteral("https://quibrel.app")),
        .openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); },
    };
}
