#pragma once

// A whole dictation on the test session's desktop: the central model with the real platform
// services (X11 shortcut, microphone on the sound server, AT-SPI, XTest paste, clipboard), the
// text-fields program as the other application, the service on a FakeService and a stored session
// in an in-memory keyring. The clock is the real one: the X server, the sound server and the other
// program all run in real time. Shared by the end-to-end test and the latency benchmark.

#include "core/ApplicationInfo.h"
#include "core/InputCoding.h"
#include "core/InputEncoder.h"
#include "core/InputJob.h"
#include "core/UuidText.h"
#include "dictation/AppModel.h"
#include "dictation/GlobalShortcut.h"
#include "dictation/MacAudioRecorder.h"
#include "dictation/PasteboardLease.h"
#include "dictation/TextDelivery.h"
#include "platform/linux/AtspiFocusedElementReader.h"
#include "platform/linux/OnDemandAudioInput.h"
#include "platform/linux/OnDemandMicrophone.h"
#include "platform/linux/QtClipboard.h"
#include "platform/linux/SessionMicrophonePermission.h"
#include "platform/linux/X11KeyEventSource.h"
#include "platform/linux/XTestSyntheticPaste.h"
#include "service/HttpTransport.h"
#include "service/InputAuthentication.h"
#include "service/MacClientTelemetry.h"
#include "service/MacIdentity.h"
#include "service/MacProviderSignIn.h"
#include "store/InputCredentialStore.h"
#include "support/AwaitTask.h"
#include "support/FakeKeychain.h"
#include "support/FakeLoginItemService.h"
#include "support/FakeService.h"
#include "support/FakeUpdateFramework.h"
#include "support/TestServiceContext.h"
#include "support/TestTokens.h"
#include "support/TextFieldFixture.h"
#include "support/VirtualMicrophone.h"
#include "support/XTestKeyboard.h"
#include "translation/TranslationModel.h"
#include "updates/AppUpdates.h"

#include <QAudioDevice>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

namespace dictation_rig {

class DictationRig
{
public:
    DictationRig() = default;
    ~DictationRig()
    {
        model.reset();
        QDir(MacAudioRecorder::capturesDirectory(std::nullopt)).removeRecursively();
    }
    DictationRig(const DictationRig&) = delete;
    DictationRig& operator=(const DictationRig&) = delete;

    // Everything up and the model signed in and ready to record; the reason when it cannot be.
    std::optional<QString> start()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !keyboard.isOpen()) {
            return QStringLiteral("needs the test session's X11 display");
        }
        if (micFifo().isEmpty() || !useVirtualMicrophone()) {
            return QStringLiteral("needs the test session's virtual microphone");
        }
        if (!QTest::qWaitFor([] { return !QMediaDevices::defaultAudioInput().isNull(); }, 10000)) {
            return QStringLiteral("the virtual microphone did not appear");
        }
        if (!fields.start() || !fields.focus(QStringLiteral("plain")) ||
            !fields.set(QStringLiteral("plain"), QString(), 0)) {
            return QStringLiteral("the text-fields program did not start");
        }
        QDir(MacAudioRecorder::capturesDirectory(std::nullopt)).removeRecursively();

        const std::shared_ptr<Clock> clock = Clock::system();
        const ServiceContext context = testServiceContext(service.url(QStringLiteral("/v1")), transport, clock);
        const auto credentialStore = std::make_shared<InputCredentialStore>(std::make_shared<FakeKeychain>(), clock);
        const double now = double(QDateTime::currentSecsSinceEpoch());
        const QString token = unsignedJwt({{QStringLiteral("sub"), user.toString(QUuid::WithoutBraces)}});
        credentialStore->save(InputCredentials(token, QStringLiteral("refresh-token"), now + 3600, now + 86400, user));

        settings->setValue(QStringLiteral("product.guide.v1"), true);
        settings->setValue(AppModel::inputGuideKey(user), true);
        settings->setValue(QStringLiteral("accountIsGuest"), false);

        const auto clipboard = std::make_shared<QtClipboard>();
        delivery = std::make_shared<TextDelivery>(std::make_shared<AtspiFocusedElementReader>(),
                                                  std::make_shared<XTestSyntheticPaste>(),
                                                  std::make_shared<PasteboardLease>(clipboard, clock), clock);
        if (!awaitTask(delivery->promptForTrust())) {
            return QStringLiteral("the accessibility switch did not turn on");
        }

        MacProviderSignIn::Dependencies signIn;
        signIn.context = context;
        signIn.openURL = [](const QUrl&) { return false; };
        signIn.info = ApplicationInfo::main();
        MacClientTelemetry::Dependencies telemetry;
        telemetry.credentials = credentialStore;
        telemetry.context = context;
        telemetry.automaticallyFlush = false;

        model = std::make_unique<AppModel>(AppModel::Services{
            .settings = settings,
            .clock = clock,
            .translations = std::make_shared<TranslationModel>(TranslationModel::Services{
                .clock = clock,
                .telemetry = {},
                .player = {},
                .preferences = {},
                .history = {},
                .historyFolder = {},
                .liveFlow = {},
                .mediaFlow = {},
                .filePanels = {},
            }),
            // No update is ever offered during a dictation here.
            .updates = std::make_shared<AppUpdates>(AppUpdates::Dependencies{
                .makeUpdater =
                    [](UpdateUserDriver& driver, UpdateFrameworkDelegate& delegate) {
                        return std::make_unique<FakeUpdateFramework>(driver, delegate);
                    },
                .clock = clock,
                .openURL = [](const QUrl&) { return false; },
            }),
            // The microphone from the audio input plugin beside the program, as the program loads it.
            .recorder = std::make_shared<MacAudioRecorder>(
                clock,
                std::make_unique<OnDemandMicrophone>(
                    std::make_shared<OnDemandAudioInput>(QStringList{QStringLiteral(QUIBREL_PLUGIN_DIR)},
                                                         QStringLiteral(QUIBREL_AUDIO_INPUT_PLUGIN_FILE)),
                    clock),
                std::nullopt),
            .shortcut = std::make_shared<GlobalShortcut>(std::make_shared<X11KeyEventSource>(), clock),
            .delivery = delivery,
            .providerLogin = std::make_shared<MacProviderSignIn>(std::move(signIn)),
            .telemetry = std::make_shared<MacClientTelemetry>(std::move(telemetry)),
            .identity = std::make_shared<MacIdentity>(context, credentialStore, settings),
            .credentialStore = credentialStore,
            .loginItem = std::make_shared<FakeLoginItemService>(),
            .microphonePermission = std::make_shared<SessionMicrophonePermission>(),
            .clipboard = clipboard,
            .service = context,
            .session = {std::make_shared<InputAuthentication>(context, credentialStore), credentialStore},
            .storeRoot = storeRoot.path(),
            .desktopSettings = {},
            .website = {},
            .openURL = {},
        });
        if (!QTest::qWaitFor([this] { return !model->isStartingUp(); }, 15000) || model->account()->userID() != user) {
            return QStringLiteral("the stored session was not restored");
        }
        if (!model->inputReady()) {
            return QStringLiteral("microphone, accessibility or the shortcut is not available");
        }
        return std::nullopt;
    }

    // The service makes every upload a finished job with this text at once.
    void answerWith(const QString& text)
    {
        InputJob job;
        job.id = QUuid::createUuid();
        job.clientRequestId = QUuid::createUuid();
        job.status = QStringLiteral("succeeded");
        job.revision = 1;
        InputResult result;
        result.id = QUuid::createUuid();
        result.text = text;
        job.result = result;
        service.on("POST", QStringLiteral("/v1/input"),
                   FakeService::Reply::json("{\"data\":" + InputCoding::makeEncoder().encode(job) + "}"));
        service.on("PUT",
                   QStringLiteral("/v1/input-jobs/") + UuidText::format(job.id) + QStringLiteral("/delivery-receipt"),
                   FakeService::Reply::json("{\"data\":{}}"));
    }

    // Holds the shortcut while the microphone plays `speech`, lets go, and waits until the
    // dictation has ended; the phase it ended in.
    DictationPhase dictate(const QByteArray& speech, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        keyboard.press(KeyEventSource::Key::leftControl);
        keyboard.press(KeyEventSource::Key::leftAlt);
        if (!waitForPhase([](DictationPhase phase) { return phase == DictationPhase::listening; },
                          std::chrono::seconds(10))) {
            keyboard.release(KeyEventSource::Key::leftAlt);
            keyboard.release(KeyEventSource::Key::leftControl);
            return model->dictation()->phase();
        }
        {
            MicPlayer player(speech);
            const bool played = QTest::qWaitFor([&] { return player.finished(); }, int(timeout.count()));
            Q_UNUSED(played);
        }
        keyboard.release(KeyEventSource::Key::leftAlt);
        keyboard.release(KeyEventSource::Key::leftControl);
        const bool ended = waitForPhase(
            [](DictationPhase phase) {
                return phase == DictationPhase::delivered || phase == DictationPhase::needsPaste ||
                       phase == DictationPhase::failed || phase == DictationPhase::idle;
            },
            timeout);
        Q_UNUSED(ended);
        return model->dictation()->phase();
    }

    // Serves events until the model's phase satisfies `reached` or the time is up. The event loop
    // sleeps until something happens, as the program's own loop does: QTest::qWaitFor sleeps 10 ms
    // between its looks, and every step of the dictation that needs this thread (a worker's result,
    // the clipboard asked for by the pasting program) would wait out that sleep.
    template <typename Reached>
    bool waitForPhase(Reached reached, std::chrono::milliseconds timeout)
    {
        if (reached(model->dictation()->phase())) {
            return true;
        }
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(model->dictation(), &DictationSession::phaseChanged, &loop, [&] {
            if (reached(model->dictation()->phase())) {
                loop.quit();
            }
        });
        deadline.start(timeout);
        loop.exec();
        return reached(model->dictation()->phase());
    }

    QTemporaryDir directory;
    QTemporaryDir storeRoot;
    std::shared_ptr<QSettings> settings =
        std::make_shared<QSettings>(directory.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    FakeService service;
    std::shared_ptr<HttpTransport> transport = std::make_shared<HttpTransport>();
    TextFieldFixture fields;
    XTestKeyboard keyboard;
    std::shared_ptr<TextDelivery> delivery;
    const QUuid user = QUuid::createUuid();
    std::unique_ptr<AppModel> model;
};

} // namespace dictation_rig
