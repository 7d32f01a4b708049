#include "shell/ApplicationServices.h"

#include "core/ApplicationInfo.h"
#include "core/Background.h"
#include "dictation/GlobalShortcut.h"
#include "dictation/MacAudioRecorder.h"
#include "dictation/PasteboardLease.h"
#include "dictation/TextDelivery.h"
#include "platform/linux/AtspiFocusedElementReader.h"
#include "platform/linux/AudioInputMicrophonePermission.h"
#include "platform/linux/LibVlcMediaEngine.h"
#include "platform/linux/OnDemandAudioInput.h"
#include "platform/linux/OnDemandMicrophone.h"
#include "platform/linux/OnDemandRoomBackend.h"
#include "platform/linux/OnDemandWebSocketConnector.h"
#include "platform/linux/PulseSystemAudioSource.h"
#include "platform/linux/QtClipboard.h"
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
#include "translation/LiveSessionFlow.h"
#include "translation/LiveTranslationRoom.h"
#include "translation/LocalMediaPlayer.h"
#include "translation/MediaSessionFlow.h"
#include "translation/MediaTranslationStream.h"
#include "translation/PlaybackAudioConverter.h"
#include "translation/SystemAudioCapture.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationModel.h"
#include "translation/UserDefaultsPreferenceStore.h"
#include "ui/translation/QtFilePanels.h"
#include "updates/AppUpdates.h"
#include "updates/AppcastUpdater.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>

namespace {

// Live sessions: one room for each session, on the program's room backend, with the service, the
// session's credentials and the clock that every other client of the service uses. Application
// audio is the default output's monitor on the sound server. A microphone session may record while
// the sound server offers an input: this desktop asks the user nothing.
std::shared_ptr<TranslationSessionFlow> makeLiveFlow(const ServiceContext& context,
                                                     std::shared_ptr<InputAuthentication> authentication,
                                                     std::shared_ptr<RoomBackend> rooms,
                                                     std::shared_ptr<OnDemandAudioInput> audioInput)
{
    if (!rooms) {
        return nullptr;
    }
    LiveTranslationRoom::Dependencies room{
        .backend = std::move(rooms),
        .makeCapture = [] { return std::make_unique<SystemAudioCapture>(std::make_unique<PulseSystemAudioSource>()); },
        .service = context,
        .authentication = std::move(authentication),
        .defaultAppId = ApplicationInfo::main().text(ApplicationInfo::roomAppIDKey).value_or(QString()),
    };
    return std::make_shared<LiveSessionFlow>([room] { return std::make_shared<LiveTranslationRoom>(room); },
                                             std::make_shared<AudioInputMicrophonePermission>(std::move(audioInput)));
}

} // namespace

AppModel::Services ApplicationServices::make(const ServiceContext& context, std::shared_ptr<QSettings> settings,
                                             std::shared_ptr<RoomBackend> rooms, const QStringList& pluginFolders,
                                             std::shared_ptr<PasteboardLease>* leaseOut,
                                             std::shared_ptr<Keychain> keychain)
{
    const std::shared_ptr<Clock> clock = context.clock;
    if (!keychain) {
        keychain = std::make_shared<SecretServiceKeychain>();
    }
    const auto credentialStore = std::make_shared<InputCredentialStore>(std::move(keychain), clock);
    const auto authentication = std::make_shared<InputAuthentication>(context, credentialStore);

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

    // The recorder's microphone and a live session's microphone permission share the audio input
    // plugin, which the first of them to need it loads.
    const auto audioInput = std::make_shared<OnDemandAudioInput>(pluginFolders, audioInputPluginFile());
    // Every media stream connects through the WebSocket plugin, which the first connection loads.
    const auto sockets = std::make_shared<OnDemandWebSocketConnector>(pluginFolders, webSocketPluginFile());

    const auto clipboard = std::make_shared<QtClipboard>();
    const auto lease = std::make_shared<PasteboardLease>(clipboard, clock);
    if (leaseOut != nullptr) {
        *leaseOut = lease;
    }

    // The shared store's root, of the account's store and of the recordings alike: the store's own
    // default, which it resolves at every use.
    const std::optional<QString> storeRoot = std::nullopt;

    // Recordings left behind by an earlier run that ended while recording.
    auto purging = Background::run([storeRoot] {
        try {
            MacAudioRecorder::purgeCaptures(storeRoot);
        } catch (...) {
        }
    });
    Q_UNUSED(purging);

    const auto clientTelemetry = std::make_shared<MacClientTelemetry>(std::move(telemetry));

    // A media session reads the file with FFmpeg, plays it with libvlc and streams it with a new stream
    // for every start. The preferences live in the user's defaults; the file panels belong to
    // whichever window is active when one opens.
    const auto filePanels = std::make_shared<QtFilePanels>([] { return QApplication::activeWindow(); });
    TranslationModel::Services translations;
    translations.clock = clock;
    translations.telemetry = clientTelemetry;
    translations.player =
        std::make_shared<LocalMediaPlayer>(LibVlcMediaEngine::factory(), clock, &PlaybackAudioConverter::prepare);
    translations.history = std::make_shared<TranslationHistoryStore>();
    // The user's own data folder (XDG data home), never one of the shared system folders.
    translations.historyFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    translations.preferences = std::make_shared<UserDefaultsPreferenceStore>(settings);
    translations.filePanels = filePanels;
    translations.liveFlow = makeLiveFlow(context, authentication, std::move(rooms), audioInput);
    translations.mediaFlow = std::make_shared<MediaSessionFlow>(MediaSessionFlow::Dependencies{
        .clock = clock,
        .panels = filePanels,
        .readMediaInfo = {},
        .makeStream =
            [context, authentication, sockets] {
                return std::make_shared<MediaTranslationStream>(
                    MediaTranslationStream::Dependencies{context, authentication, sockets});
            },
    });

    return AppModel::Services{
        .settings = settings,
        .clock = clock,
        .translations = std::make_shared<TranslationModel>(std::move(translations)),
        .updates = std::make_shared<AppUpdates>(std::move(updates)),
        .recorder = std::make_shared<MacAudioRecorder>(clock, std::make_unique<OnDemandMicrophone>(audioInput, clock),
                                                       storeRoot),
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
        .session = {authentication, credentialStore},
        .storeRoot = storeRoot,
        .desktopSettings = std::make_shared<XdgDesktopSettings>(),
        .website = QUrl(QStringLiteral("https://quibrel.app")),
        .openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); },
    };
}

QStringList ApplicationServices::pluginFolders(const QString& programFolder)
{
    return {programFolder, QDir::cleanPath(programFolder + QStringLiteral("/" QUIBREL_PLUGINS_FROM_PROGRAM))};
}

QString ApplicationServices::roomPluginFile()
{
    return QStringLiteral(QUIBREL_ROOM_PLUGIN_FILE);
}

QString ApplicationServices::audioInputPluginFile()
{
    return QStringLiteral(QUIBREL_AUDIO_INPUT_PLUGIN_FILE);
}

QString ApplicationServices::webSocketPluginFile()
{
    return QStringLiteral(QUIBREL_WEBSOCKET_PLUGIN_FILE);
}

std::shared_ptr<OnDemandRoomBackend> ApplicationServices::makeRooms(std::shared_ptr<Clock> clock,
                                                                    QStringList pluginFolders, QString pluginFile,
                                                                    std::optional<RoomBackendPlugin::Page> page)
{
    OnDemandRoomBackend::Preload library = OnDemandRoomBackend::pluginLibrary(pluginFolders, pluginFile);
    return std::make_shared<OnDemandRoomBackend>(
        std::move(clock), OnDemandRoomBackend::plugin(std::move(pluginFolders), std::move(pluginFile), std::move(page)),
        OnDemandRoomBackend::gracePeriod, std::move(library));
}
