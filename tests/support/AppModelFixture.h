#pragma once

#include "core/InputCredentials.h"
#include "core/InputFailure.h"
#include "core/InputJob.h"
#include "dictation/AppModel.h"
#include "service/MacClientTelemetry.h"
#include "support/AwaitTask.h"
#include "support/FakeClipboard.h"
#include "support/FakeDesktopSettings.h"
#include "support/FakeFocusedElementReader.h"
#include "support/FakeKeyEventSource.h"
#include "support/FakeKeychain.h"
#include "support/FakeLoginItemService.h"
#include "support/FakeMicrophone.h"
#include "support/FakeMicrophonePermission.h"
#include "support/FakeService.h"
#include "support/FakeSyntheticPaste.h"
#include "support/VirtualClock.h"
#include "updates/UpdateError.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class AppUpdates;
class FakeUpdateFramework;
class GlobalShortcut;
class HttpTransport;
class InputCredentialStore;
class MacAudioRecorder;
class MacProviderSignIn;
class ScriptedTranslationFlow;
class ScriptedTranslationHistory;
class TranslationModel;

// The central model over fakes of every platform service: an in-memory keyring, a keyboard, a
// microphone and an accessibility tree the test plays, a clipboard of its own, the service on a
// FakeService, user defaults in a file of the test and a virtual clock. The model is made by
// start(), so that a test first prepares the defaults and the stored session.
// Its body is compiled once (AppModelFixture.cpp): inline, every test of every file that uses it
// compiled the construction of all the fakes and engines again. The header brings the model, the
// fakes and the records a test reads; the engines behind the model are only declared.
class AppModelFixture : public ::testing::Test
{
public:
    AppModelFixture();
    ~AppModelFixture() override;

    ServiceContext context() const;

    // Makes the model and waits until its start-up (permissions, session restore) has ended.
    void start();

    // Replaces the defaults with a file holding exactly `lines`, as an earlier run left it.
    void writeDefaults(const QByteArray& lines);

    // Serves events, moving virtual time on to the next sleeper whenever nothing else is due, until
    // `done` holds; false when it does not within `realTimeout`.
    bool settle(const std::function<bool()>& done, std::chrono::milliseconds realTimeout = std::chrono::seconds(10));

    // Serves events without moving time until `done` holds.
    static bool serveUntil(const std::function<bool()>& done,
                           std::chrono::milliseconds realTimeout = std::chrono::seconds(10));

    // A stored session of `user` whose tokens are valid for a day of virtual time.
    InputCredentials storeSession();
    bool sessionStored() const;

    // Signs `user` in without the service: the store opened as a restore or sign-in opens it.
    void openStore();

    // Starts a dictation from the bar and waits until it listens, the recorder recording.
    void startListening();

    // Opens a microphone session as the translation screen does; true when it is active. A model
    // that no account's store configured yet is configured for the test's user first.
    bool startTranslation();

    // Feeds the microphone and moves time on by `seconds`, one meter period at a time.
    void record(double seconds);

    static QStringList captureFiles();

    // Serves events and moves virtual time on only to sleepers due within `horizon`, so that the
    // long expiries stay put while a dictation's short waits (delivery checks, clipboard restore) run.
    bool settleWithin(const std::function<bool()>& done, Clock::Duration horizon = std::chrono::seconds(2),
                      std::chrono::milliseconds realTimeout = std::chrono::seconds(10));

    // A job as the service answers it: with a result when `text` is given, with `error` when given.
    static InputJob serviceJob(const QString& status, const std::optional<QString>& text,
                               const std::optional<InputFailure>& error = std::nullopt);
    static FakeService::Reply jobReply(const InputJob& job);
    static QString jobPath(const InputJob& job);
    static QString receiptPath(const InputJob& job);
    QList<FakeService::Request> requestsTo(const QByteArray& method, const QString& path) const;
    // The job request of an upload: the whole body, or its "request" part.
    static CreateInputJob uploadedJob(const FakeService::Request& upload);

    QTemporaryDir directory;
    QTemporaryDir storeRoot;
    std::shared_ptr<QSettings> settings;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    FakeService service;
    std::shared_ptr<HttpTransport> transport;
    std::shared_ptr<FakeKeychain> keychain;
    std::shared_ptr<InputCredentialStore> credentialStore;
    // Translation sessions connect at once unless a test scripts otherwise; nothing is saved for real.
    std::shared_ptr<ScriptedTranslationFlow> translationFlow;
    std::shared_ptr<ScriptedTranslationHistory> translationHistory;
    std::shared_ptr<TranslationModel> translations;
    // The update driver over a framework the test drives by hand (`updater`, once the driver starts).
    FakeUpdateFramework* updater = nullptr;
    // What the framework's start throws, such as a build without an update feed; nothing by default.
    std::optional<UpdateError> updaterStartError;
    std::shared_ptr<AppUpdates> updates;
    std::shared_ptr<FakeKeyEventSource> keys;
    std::shared_ptr<GlobalShortcut> shortcut;
    std::shared_ptr<FakeFocusedElementReader> reader;
    std::shared_ptr<FakeSyntheticPaste> paste;
    std::shared_ptr<FakeClipboard> clipboard;
    std::shared_ptr<FakeLoginItemService> loginItem;
    std::shared_ptr<FakeMicrophonePermission> microphonePermission;
    MacClientTelemetry::LaunchEnvironment launchEnvironment;
    std::shared_ptr<MacClientTelemetry> telemetry;
    std::shared_ptr<MacAudioRecorder> recorder;
    FakeMicrophone* microphone = nullptr;
    std::int64_t fed = 0;
    const QUuid user = QUuid::createUuid();
    std::unique_ptr<AppModel> model;
    // The model's dictation session and floating bar state.
    DictationSession& session() const { return *model->dictation(); }
    FloatingBarState& bar() const { return *model->bar(); }
    int presentations = 0;
    int windowsShown = 0;

    // The account side's service: sign-in answers, the synchronised collections and capabilities.
    static QByteArray dataEnvelope(const QJsonValue& data);
    static QByteArray itemsPage(const QJsonArray& items = {});
    // E-mail sign-in answers with a session of `user`.
    void serveSignIn();
    // A service with default preferences and an empty dictionary and snippets, that takes every change
    // (it keeps the preferences sent to it, as the real one does), and its capabilities reply.
    void serveSync(bool enabled = true);
    // The settings of a returning user with an account (not a guest) who has seen the product tour
    // and the voice-input guide.
    void seenGuidesWithAnAccount();
    qsizetype requestCount(const QByteArray& method, const QString& path) const;
    qsizetype capabilityChecks() const;

    std::shared_ptr<FakeDesktopSettings> desktopSettings;
    // The product web site's base, and the pages opened in the browser.
    QUrl website = QUrl(QStringLiteral("https://quibrel.example/"));
    QList<QUrl> openedURLs;
    // Whether the browser of a provider sign-in opens (an Apple sign-in then waits for its callback).
    bool providerBrowserOpens = false;
    std::shared_ptr<MacProviderSignIn> providerLogin;
    bool browse(const QUrl& url);
};
