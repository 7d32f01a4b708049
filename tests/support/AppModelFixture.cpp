/*
 * Wires a real AppModel to fakes and to a virtual clock that nearly every part shares. The
 * constructor makes what lives for the whole test, and start() adds the recorder, telemetry,
 * sign-in and the model itself, so defaults, a stored session and service replies are best
 * prepared between the two. Waiting then goes through loops that alternate Qt events with jumps of
 * the virtual clock, while a real-time limit ends a wait that fails. The remaining functions build
 * service replies in the shape the client decodes and read back what the client sent.
 */
#include "support/AppModelFixture.h"

#include "support/ServeUntil.h"

#include "core/ApplicationInfo.h"
#include "core/InputCoding.h"
#include "core/InputCredentials.h"
#include "core/InputDecoder.h"
#include "core/InputEncoder.h"
#include "core/InputJob.h"
#include "core/PreferencesResource.h"
#include "core/UuidText.h"
#include "dictation/GlobalShortcut.h"
#include "dictation/MacAudioRecorder.h"
#include "dictation/PasteboardLease.h"
#include "dictation/TextDelivery.h"
#include "service/HttpTransport.h"
#include "service/InputAuthentication.h"
#include "service/MacIdentity.h"
#include "service/MacProviderSignIn.h"
#include "store/InputCredentialStore.h"
#include "support/AwaitTask.h"
#include "support/DataHome.h"
#include "support/FakeClipboard.h"
#include "support/FakeDesktopSettings.h"
#include "support/FakeFocusedElementReader.h"
#include "support/FakeKeyEventSource.h"
#include "support/FakeKeychain.h"
#include "support/FakeLoginItemService.h"
#include "support/FakeMicrophone.h"
#include "support/FakeMicrophonePermission.h"
#include "support/FakeSyntheticPaste.h"
#include "support/FakeUpdateFramework.h"
#include "support/InlineCallRunner.h"
#include "support/ScriptedTranslationFlow.h"
#include "support/TestServiceContext.h"
#include "support/TestTokens.h"
#include "translation/TranslationModel.h"
#include "updates/AppUpdates.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSettings>

#include <algorithm>
#include <cmath>

// Members are initialised in the order the header declares them, not the order of this list:
// directory comes before settings, and clock, which has its initialiser in the header, before the
// objects that take it. Keep that order when adding a member that others are built from.
AppModelFixture::AppModelFixture()
    : settings(std::make_shared<QSettings>(directory.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat)),
      transport(std::make_shared<HttpTransport>()), keychain(std::make_shared<FakeKeychain>()),
      credentialStore(std::make_shared<InputCredentialStore>(keychain, clock)),
      translationFlow(std::make_shared<ScriptedTranslationFlow>()),
      translationHistory(std::make_shared<ScriptedTranslationHistory>()),
      translations(std::make_shared<TranslationModel>(TranslationModel::Services{
          .clock = clock,
          .telemetry = {},
          .player = {},
          .preferences = {},
          .history = translationHistory,
          .historyFolder = dataHome(),
          .liveFlow = translationFlow,
          .mediaFlow = translationFlow,
          .filePanels = {},
      })),
      updates(std::make_shared<AppUpdates>(AppUpdates::Dependencies{
          .makeUpdater =
              [this](UpdateUserDriver& driver, UpdateFrameworkDelegate& delegate) {
                  // The caller owns the framework through the returned pointer, and updater only
                  // borrows it. The start error is copied here, so a test has to set
                  // updaterStartError before the updater is made.
                  auto framework = std::make_unique<FakeUpdateFramework>(driver, delegate);
                  framework->startError = updaterStartError;
                  updater = framework.get();
                  return framework;
              },
          .clock = clock,
          .openURL = [](const QUrl&) { return true; },
      })),
      keys(std::make_shared<FakeKeyEventSource>()), shortcut(std::make_shared<GlobalShortcut>(keys, clock)),
      reader(std::make_shared<FakeFocusedElementReader>()), paste(std::make_shared<FakeSyntheticPaste>()),
      clipboard(std::make_shared<FakeClipboard>()), loginItem(std::make_shared<FakeLoginItemService>()),
      microphonePermission(std::make_shared<FakeMicrophonePermission>()),
      desktopSettings(std::make_shared<FakeDesktopSettings>())
{
    reader->focused = FakeFocusedElementReader::field(QString(), {0, 0});
    // This directory is not inside the test's temporary ones; it is the one start() gives the
    // recorder. Emptying it at both ends keeps recordings of one test out of the next one's
    // captureFiles().
    QDir(MacAudioRecorder::capturesDirectory(std::nullopt)).removeRecursively();
}

AppModelFixture::~AppModelFixture()
{
    // Work the test left waiting on the clock (a job cancellation's retry, the recorder's meter) ends
    // now, while the model it belongs to is still there.
    clock->cancelSleepers();
    // The model's callbacks reach into this fixture, and openedURLs and website are declared after
    // the model, so they would be destroyed before it. Resetting it here lets it go while all
    // members still exist.
    model.reset();
    // Ends any sleep begun since the first call, as the recorder and other shared objects outlive
    // the model.
    clock->cancelSleepers();
    QDir(MacAudioRecorder::capturesDirectory(std::nullopt)).removeRecursively();
}

// Call it after writeDefaults(), which would replace the whole file and these keys with it. The
// voice-input guide's key depends on the user, so another user would not count as having seen it.
void AppModelFixture::seenGuidesWithAnAccount()
{
    settings->setValue(QStringLiteral("product.guide.v1"), true);
    settings->setValue(AppModel::inputGuideKey(user), true);
    settings->setValue(QStringLiteral("accountIsGuest"), false);
}

ServiceContext AppModelFixture::context() const
{
    return testServiceContext(service.url(QStringLiteral("/v1")), transport, clock);
}

// Belongs before start(): the model and the identity keep the settings object they are given
// there, and would not follow to the new one.
void AppModelFixture::writeDefaults(const QByteArray& lines)
{
    const QString path = settings->fileName();
    // Destroying a QSettings writes its pending changes, so it has to go before the file is
    // rewritten, or old values could land on top of the new lines.
    settings.reset();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The INI format keeps keys without a group under [General], so a line "accountIsGuest=false"
    // is read back as value("accountIsGuest").
    file.write("[General]\n" + lines);
    file.close();
    settings = std::make_shared<QSettings>(path, QSettings::IniFormat);
}

void AppModelFixture::start()
{
    auto microphoneDevice = std::make_unique<FakeMicrophone>();
    // The recorder takes ownership in the next step; this pointer stays usable for as long as the
    // recorder does.
    microphone = microphoneDevice.get();
    recorder = std::make_shared<MacAudioRecorder>(clock, std::move(microphoneDevice), std::nullopt);

    MacProviderSignIn::Dependencies signIn;
    signIn.context = context();
    // Reads the flag at each call, so a test can still change providerBrowserOpens after start().
    signIn.openURL = [this](const QUrl&) { return providerBrowserOpens; };
    signIn.info = ApplicationInfo::main();

    MacClientTelemetry::Dependencies telemetryDependencies;
    telemetryDependencies.credentials = credentialStore;
    telemetryDependencies.context = context();
    telemetryDependencies.automaticallyFlush = false;
    telemetryDependencies.launchEnvironment = [this] { return launchEnvironment; };
    telemetry = std::make_shared<MacClientTelemetry>(std::move(telemetryDependencies));

    providerLogin = std::make_shared<MacProviderSignIn>(std::move(signIn));
    model = std::make_unique<AppModel>(AppModel::Services{
        .settings = settings,
        .clock = clock,
        .translations = translations,
        .updates = updates,
        .recorder = recorder,
        .shortcut = shortcut,
        .delivery = std::make_shared<TextDelivery>(reader, paste, std::make_shared<PasteboardLease>(clipboard, clock),
                                                   clock, std::make_shared<InlineCallRunner>()),
        .providerLogin = providerLogin,
        .telemetry = telemetry,
        .identity = std::make_shared<MacIdentity>(context(), credentialStore, settings),
        .credentialStore = credentialStore,
        .loginItem = loginItem,
        .microphonePermission = microphonePermission,
        .clipboard = clipboard,
        .service = context(),
        .session = {std::make_shared<InputAuthentication>(context(), credentialStore), credentialStore},
        .storeRoot = storeRoot.path(),
        .desktopSettings = desktopSettings,
        .website = website,
        .openURL = [this](const QUrl& url) { return browse(url); },
    });
    // Connected once the model exists, so signals sent from its constructor are not counted, but
    // those sent during the wait below are. With the model as context the connections end with it.
    QObject::connect(model.get(), &AppModel::presentationChanged, model.get(), [this] { ++presentations; });
    QObject::connect(model.get(), &AppModel::windowRequested, model.get(), [this] { ++windowsShown; });
    // The wait may move virtual time on. A failed assertion ends only this function, and the test
    // body runs on unless it checks for a fatal failure itself.
    ASSERT_TRUE(settle([this] { return !model->isStartingUp(); })) << "the start-up never ended";
}

bool AppModelFixture::settle(const std::function<bool()>& done, std::chrono::milliseconds realTimeout)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.hasExpired(realTimeout.count())) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The events just served may have met the condition; checking again keeps the clock from
        // jumping once more and firing a timer the test did not ask for.
        if (done()) {
            break;
        }
        if (const auto next = clock->nextDeadline()) {
            // Jumps exactly to the earliest deadline: at 10 s with a sleeper due at 12 s it moves
            // 2 s. A deadline already past gives zero, so time never runs backwards.
            clock->advance(std::max(*next - clock->continuous(), Clock::Duration::zero()));
        } else {
            // With no sleeper there is nothing to jump to, and only events, such as a reply
            // arriving on a socket, can bring progress.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
    }
    return true;
}

bool AppModelFixture::serveUntil(const std::function<bool()>& done, std::chrono::milliseconds realTimeout)
{
    // The leading colons pick the free function; without them the call would find this member and
    // recurse.
    return ::serveUntil(done, realTimeout);
}

// Counted from virtual now, the access token lasts 3600 s and the refresh token 86400 s, so moving
// the clock on by more than an hour leaves only the second valid. Call it before start() if the
// start-up is to restore the session.
InputCredentials AppModelFixture::storeSession()
{
    const double now = double(clock->now().toSecsSinceEpoch());
    const QString token = unsignedJwt({{QStringLiteral("sub"), user.toString(QUuid::WithoutBraces)}});
    const InputCredentials credentials(token, QStringLiteral("refresh-token"), now + 3600, now + 86400, user);
    credentialStore->save(credentials);
    return credentials;
}

bool AppModelFixture::sessionStored() const
{
    return credentialStore->load().has_value();
}

// Needs start() first, as it goes through the model's account.
void AppModelFixture::openStore()
{
    awaitTask(model->account()->openUserStore(user));
}

void AppModelFixture::startListening()
{
    session().startDictation(false);
    // Waits for any phase beyond idle and preparing, not just for listening, so a dictation that
    // fails shows its actual phase in the check below instead of running into the timeout.
    ASSERT_TRUE(settleWithin([this] {
        return session().phase() != DictationPhase::preparing && session().phase() != DictationPhase::idle;
    }));
    ASSERT_EQ(session().phase(), DictationPhase::listening);
    ASSERT_TRUE(recorder->isRecording());
}

bool AppModelFixture::startTranslation()
{
    if (!translations->userID()) {
        translations->configure(user);
    }
    // The result is read straight after begin(), with no events served in between.
    translations->begin(TranslationMode::microphone);
    return translations->isActive();
}

// Needs the microphone that start() makes. The time is rounded to whole meter periods, so less
// than half a period feeds nothing.
void AppModelFixture::record(double seconds)
{
    const auto format = *microphone->format;
    const int ticks = int(std::lround(seconds / std::chrono::duration<double>(MacAudioRecorder::meterPeriod).count()));
    for (int i = 0; i < ticks; ++i) {
        // A thirtieth of a second of sound per step: 1600 frames at 48000 Hz. The running count in
        // fed carries over between calls, so each chunk is made from where the last one ended.
        const std::int64_t frames = format.sampleRate / 30;
        microphone->feed(FakeMicrophone::tone(format, frames, 0.5, 440, fed));
        fed += frames;
        // The sound goes in before time moves, so that it is already there when the meter wakes;
        // serving events then lets the woken work run.
        clock->advance(MacAudioRecorder::meterPeriod);
        QCoreApplication::processEvents();
    }
}

// Gives bare file names, hidden ones included, and an empty list when the directory does not
// exist.
QStringList AppModelFixture::captureFiles()
{
    return QDir(MacAudioRecorder::capturesDirectory(std::nullopt)).entryList(QDir::Files | QDir::Hidden);
}

bool AppModelFixture::settleWithin(const std::function<bool()>& done, Clock::Duration horizon,
                                   std::chrono::milliseconds realTimeout)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.hasExpired(realTimeout.count())) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done()) {
            break;
        }
        const auto next = clock->nextDeadline();
        // The horizon is measured afresh from the current time on each pass. With 2 s, a sleeper
        // due in 30 s is left alone, yet a chain of 1 s sleeps would carry the clock forward until
        // that one is reached too.
        if (next && *next - clock->continuous() <= horizon) {
            clock->advance(std::max(*next - clock->continuous(), Clock::Duration::zero()));
        } else {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
    }
    return true;
}

// Each call makes new random ids, so keep the returned job for building its paths and replies. An
// empty but present text still yields a result; only nullopt leaves it out.
InputJob AppModelFixture::serviceJob(const QString& status, const std::optional<QString>& text,
                                     const std::optional<InputFailure>& error)
{
    InputJob job;
    job.id = QUuid::createUuid();
    job.clientRequestId = QUuid::createUuid();
    job.status = status;
    job.revision = 1;
    if (text) {
        InputResult result;
        result.id = QUuid::createUuid();
        result.text = *text;
        result.transcript = *text;
        job.result = result;
    }
    job.error = error;
    return job;
}

FakeService::Reply AppModelFixture::jobReply(const InputJob& job)
{
    return FakeService::Reply::json("{\"data\":" + InputCoding::makeEncoder().encode(job) + "}");
}

QString AppModelFixture::jobPath(const InputJob& job)
{
    return QStringLiteral("/v1/input/") + UuidText::format(job.id);
}

QString AppModelFixture::receiptPath(const InputJob& job)
{
    return QStringLiteral("/v1/input-jobs/") + UuidText::format(job.id) + QStringLiteral("/delivery-receipt");
}

QList<FakeService::Request> AppModelFixture::requestsTo(const QByteArray& method, const QString& path) const
{
    QList<FakeService::Request> found;
    for (const FakeService::Request& request : service.requests()) {
        if (request.method == method && request.path == path) {
            found.append(request);
        }
    }
    return found;
}

CreateInputJob AppModelFixture::uploadedJob(const FakeService::Request& upload)
{
    QByteArray json = upload.body;
    // Matches the part's headers byte for byte. If the upload wrote them in another order, nothing
    // would be found and the entire multipart body would go to the decoder.
    const QByteArray head = "name=\"request\"\r\nContent-Type: application/json\r\n\r\n";
    if (const qsizetype start = json.indexOf(head); start >= 0) {
        json = json.mid(start + head.size());
        // Cuts at the line break before the next boundary. JSON escapes line breaks inside
        // strings, so text in the job cannot end the part early.
        json = json.left(json.indexOf("\r\n--"));
    }
    return InputCoding::makeDecoder().decode<CreateInputJob>(json);
}

QByteArray AppModelFixture::dataEnvelope(const QJsonValue& data)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

// Without arguments the reply is {"data":{"has_more":false,"items":[],"revision":1}}: a single,
// final page.
QByteArray AppModelFixture::itemsPage(const QJsonArray& items)
{
    return dataEnvelope(QJsonObject{
        {QStringLiteral("items"), items}, {QStringLiteral("has_more"), false}, {QStringLiteral("revision"), 1}});
}

// The expiry times are fixed when this is called, not when the sign-in request comes. After moving
// the clock on by an hour, call it again for tokens that are still valid.
void AppModelFixture::serveSignIn()
{
    const double now = double(clock->now().toSecsSinceEpoch());
    const QJsonObject tokens{
        {QStringLiteral("access_token"), unsignedJwt({{QStringLiteral("sub"), UuidText::format(user).toLower()}})},
        {QStringLiteral("refresh_token"), QStringLiteral("refresh-token")},
        {QStringLiteral("expires_at"), now + 3600},
        {QStringLiteral("refresh_expires_at"), now + 86400},
        {QStringLiteral("user_identifier"), UuidText::format(user).toLower()},
    };
    service.on("POST", QStringLiteral("/v1/identity/email/login"), FakeService::Reply::json(dataEnvelope(tokens)));
}

void AppModelFixture::serveSync(bool enabled)
{
    struct Stored
    {
        QMutex lock;
        QJsonObject resource;
    };
    // The handler captures this pointer by value, so the stored preferences live on after this
    // function returns.
    const auto stored = std::make_shared<Stored>();
    PreferencesResource resource;
    resource.revision = 1;
    stored->resource = InputCoding::makeEncoder().encodeValue(resource).toObject();
    service.setFallback([stored](const FakeService::Request& request) {
        if (request.path != u"/v1/input-preferences") {
            return FakeService::Reply::json(R"({"code":"NOT_FOUND"})", 404);
        }
        // Held until the reply is built, so an answer never pairs the preferences of one change
        // with the revision of another.
        const QMutexLocker locked(&stored->lock);
        if (request.method == "PATCH") {
            QJsonObject preferences = stored->resource.value(QStringLiteral("preferences")).toObject();
            const QJsonObject changes = QJsonDocument::fromJson(request.body).object();
            // Merges by top-level key: keys missing from the request keep their values, while a
            // nested object is replaced whole.
            for (auto change = changes.begin(); change != changes.end(); ++change) {
                preferences.insert(change.key(), change.value());
            }
            // The object changed above is a copy and has to be put back. Every PATCH raises the
            // revision by one, so the first change answers with 2.
            stored->resource.insert(QStringLiteral("preferences"), preferences);
            stored->resource.insert(QStringLiteral("revision"),
                                    stored->resource.value(QStringLiteral("revision")).toInteger() + 1);
        }
        return FakeService::Reply::json(dataEnvelope(stored->resource));
    });
    service.on("GET", QStringLiteral("/v1/input-dictionary"), FakeService::Reply::json(itemsPage()));
    service.on("GET", QStringLiteral("/v1/input-snippets"), FakeService::Reply::json(itemsPage()));
    service.on("GET", QStringLiteral("/v1/input-capabilities"),
               FakeService::Reply::json(dataEnvelope(QJsonObject{{QStringLiteral("enabled"), enabled}})));
}

qsizetype AppModelFixture::requestCount(const QByteArray& method, const QString& path) const
{
    return requestsTo(method, path).size();
}

qsizetype AppModelFixture::capabilityChecks() const
{
    return requestCount("GET", QStringLiteral("/v1/input-capabilities"));
}

// Records the address and reports success, so the model carries on as if a browser had opened.
bool AppModelFixture::browse(const QUrl& url)
{
    openedURLs.append(url);
    return true;
}
