/*
 * Drives MacClientTelemetry against a fake HTTP service, a fake keychain and a virtual clock, and
 * checks its queue, its JSON batches and its upload schedule. Failures enter in two ways: the
 * record calls act at once, while a failure emitted through NotificationCenter is queued from the
 * event loop, so a test must serve posted events before it looks. Queued events wait for a flush
 * that sleeps on the virtual clock, and the upload then travels over a real local connection.
 * Tests therefore advance the clock to start an upload and spin the event loop to see its answer
 * handled. Telemetry has to be switched on before a failure is emitted, since it listens only
 * while enabled.
 */
#include "service/MacClientTelemetry.h"
#include "InputAPIFixture.h"
#include "core/CancellationError.h"
#include "core/HttpRequest.h"
#include "core/InputFailure.h"
#include "core/NotificationCenter.h"
#include "core/TranslationServiceError.h"
#include "core/URLError.h"
#include "core/WrenikRequestFailure.h"
#include "service/HttpTransport.h"
#include "service/InputAPI.h"
#include "service/MacAuthError.h"
#include "service/MacIdentity.h"
#include "service/MacProviderError.h"
#include "store/InputCredentialStore.h"
#include "support/AwaitTask.h"
#include "support/FakeKeychain.h"
#include "support/FakeService.h"
#include "support/InputProductTesting.h"
#include "support/PostedEvents.h"
#include "support/VirtualTimeRunner.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;
using Reply = FakeService::Reply;
using Event = MacClientTelemetry::Event;

namespace {

const QString eventsPath = QStringLiteral("/v1/client-telemetry/events");

// A failed GET of the service whose route names `index`: every index gives another key.
WrenikRequestFailure serverFailure(int index = 0)
{
    // The absent request id leaves the five text fields as the sole means of de-duplication. Index
    // 7, for example, gives the key server|http_5xx|http|get|/route-7, so two calls with the same
    // index describe the same failure and two different indexes never collide.
    return WrenikRequestFailure{QStringLiteral("server"),
                                QStringLiteral("http_5xx"),
                                QStringLiteral("http"),
                                QStringLiteral("get"),
                                QStringLiteral("/route-%1").arg(index),
                                std::nullopt,
                                503};
}

// An event as the recording operations make it.
Event eventOf(const QDateTime& date, QString kind, QString reason = {}, QString surface = {}, QString phase = {},
              QString route = {})
{
    // Each call draws a new id, so two events with equal text fields still differ by id. That lets
    // a test tell whether record returned the id of the new event or that of one already queued.
    // Fields not set here keep the defaults of Event.
    Event event;
    event.id = QUuid::createUuid();
    event.date = date;
    event.kind = std::move(kind);
    event.reason = std::move(reason);
    event.surface = std::move(surface);
    event.phase = std::move(phase);
    event.route = std::move(route);
    return event;
}

QJsonObject jsonOf(const QByteArray& body)
{
    // Text that does not parse gives a null document and hence an empty object, so a malformed
    // body shows up as failed comparisons in the calling test and not as a crash.
    return QJsonDocument::fromJson(body).object();
}

// The ids come in the order of the batch, and an event without an id adds an empty string, so the
// size of the list is the number of events sent.
QStringList eventIDs(const QJsonObject& batch)
{
    QStringList ids;
    for (const QJsonValue& event : batch.value(QStringLiteral("events")).toArray()) {
        ids << event.toObject().value(QStringLiteral("event_id")).toString();
    }
    return ids;
}

// Spells ids as a batch does, without braces and in lower case, so the result can be compared
// directly with eventIDs, order included.
QStringList idsOf(const QList<Event>& events)
{
    QStringList ids;
    for (const Event& event : events) {
        ids << event.id.toString(QUuid::WithoutBraces).toLower();
    }
    return ids;
}

// Fixture that owns everything telemetry depends on. A test adjusts launch, client or the stored
// session first and then calls on(), which builds the instance from them.
class TelemetryTest : public ::testing::Test
{
protected:
    // The default answer accepts uploads. A test that needs another answer registers the same
    // method and path again, and the later registration takes effect.
    void SetUp() override { service.on("POST", eventsPath, Reply::json("{}", 202)); }

    std::unique_ptr<MacClientTelemetry> make(bool automaticallyFlush = true)
    {
        // The empty session makes telemetry create its own transport, although the context also
        // offers the shared one. The launch lambda reads the fixture's member at each call, so a
        // test may change launch after the instance exists, as the probe test does.
        MacClientTelemetry::Dependencies dependencies{
            .credentials = store,
            .context =
                ServiceContext{.endpoint = endpoint(), .client = client, .transport = sharedSession, .clock = clock},
            .session = {},
            .launchEnvironment = [this] { return launch; },
            .automaticallyFlush = automaticallyFlush,
        };
        return std::make_unique<MacClientTelemetry>(std::move(dependencies));
    }

    // The telemetry of most tests: switched on, flushing by itself.
    MacClientTelemetry& on(bool automaticallyFlush = true)
    {
        // The new instance is built before the assignment destroys the previous one. Switching on
        // is a request: when launch holds a disabling value or argument, telemetry stays off in
        // spite of the call below.
        telemetry = make(automaticallyFlush);
        telemetry->setEnabled(true);
        return *telemetry;
    }

    // Time until the pending flush runs; none when nothing is pending.
    std::optional<Clock::Duration> untilNextFlush() const
    {
        // The clock reports its earliest sleeper without saying whose it is, so the result stands
        // for the flush only while nothing else sleeps on this clock.
        const auto deadline = clock->nextDeadline();
        if (!deadline) {
            return std::nullopt;
        }
        return *deadline - clock->continuous();
    }

    // Moves virtual time to the pending flush and serves its upload to the handled answer.
    void runPendingFlush()
    {
        // A failed ASSERT leaves this helper but not the calling test, which goes on and reports
        // its own failures as well.
        const auto wait = untilNextFlush();
        ASSERT_TRUE(wait.has_value()) << "no flush is pending";
        // Counted before the clock moves, because advancing it is what starts the upload. Working
        // with a difference also lets the helper be used after other requests have reached the
        // service.
        const qsizetype before = service.requestCount();
        clock->advance(*wait);
        ASSERT_TRUE(service.waitForRequests(before + 1));
        // Arrival at the service is not enough: the queue and the next flush are settled only when
        // telemetry has handled the answer, which needs the event loop to run. The limit of 5000
        // ms is real time, not virtual time.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !telemetry->isSending(); }, 5000));
    }

    // The index counts all requests the service has received, not just uploads, so it equals the
    // upload number only in tests that send nothing else.
    QJsonObject batch(qsizetype index) const { return jsonOf(service.requests().at(index).body); }

    // A stored session whose access token expires `secondsLeft` from the virtual now.
    void storeSession(double secondsLeft, const QString& accessToken = QStringLiteral("access-token-1"))
    {
        // Dividing by 1000.0 keeps the fraction of a second, so secondsLeft is measured from the
        // exact virtual now. Zero or a negative value stores a session that has already expired.
        const double now = static_cast<double>(clock->now().toMSecsSinceEpoch()) / 1000.0;
        store->save(InputCredentials(accessToken, QStringLiteral("refresh-token-1"), now + secondsLeft, now + 86400,
                                     QUuid::createUuid()));
    }

    QUrl endpoint() const { return service.url(QStringLiteral("/v1")); }

    FakeService service;
    // The session of the other clients, which telemetry never uses.
    std::shared_ptr<HttpTransport> sharedSession = std::make_shared<HttpTransport>(ServiceContext::sessionOptions());
    // Shared by telemetry and the credential store, so a session's expiry and the flush delays are
    // measured on one time line.
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<FakeKeychain> keychain = std::make_shared<FakeKeychain>();
    // Takes the keychain and the clock in its initializer, and members are initialized in
    // declaration order, so it must stay below both.
    std::shared_ptr<InputCredentialStore> store = std::make_shared<InputCredentialStore>(keychain, clock);
    // The release value is in upper case on purpose: the batch tests expect it to arrive as
    // abcdef1.
    WrenikClientContext client{QStringLiteral("wrenik-macos"), QStringLiteral("macOS"),  QStringLiteral("2.4.1"),
                               QStringLiteral("42"),           QStringLiteral("14.5.0"), QStringLiteral("ABCDEF1")};
    MacClientTelemetry::LaunchEnvironment launch;
    // Declared last and therefore destroyed first, so an instance that still has a flush sleeping
    // or an upload running goes away while the launch values its lambda reads and the service it
    // talks to still exist.
    std::unique_ptr<MacClientTelemetry> telemetry;
};

// --- Switches ----------------------------------------------------------------------------------

struct SwitchCase
{
    // No value means that the variable is not set at all, which is a different case from any text
    // it may hold.
    std::optional<QString> variable;
    QStringList arguments;
    bool on;
};

class TelemetrySwitchTest : public TelemetryTest, public ::testing::WithParamInterface<SwitchCase>
{
};

// Switching on is requested in each case, and four views of the outcome must agree: the enabled
// flag, the observer, the queue after an emitted failure and the result of a direct record call.
TEST_P(TelemetrySwitchTest, TheEnvironmentAndLaunchArgumentsDecide)
{
    launch.enabledVariable = GetParam().variable;
    // The program path comes first, as in the argument list of a real process, so the switch under
    // test is never the first argument.
    launch.arguments = QStringList{QStringLiteral("/usr/bin/quibrel")} + GetParam().arguments;
    on();

    emit NotificationCenter::instance().wrenikRequestFailure(serverFailure());
    ASSERT_TRUE(servePostedEvents());

    EXPECT_EQ(telemetry->isEnabled(), GetParam().on);
    EXPECT_EQ(telemetry->isObservingFailures(), GetParam().on);
    EXPECT_EQ(telemetry->events().size(), GetParam().on ? 1 : 0);
    // Checked after the queue size, because this call adds an event of its own when telemetry is
    // on. Its key differs from that of the emitted failure, so the result does not depend on
    // de-duplication.
    EXPECT_EQ(
        telemetry->recordInputFailure(InputIssue(InputIssue::Kind::network, InputIssue::Stage::processing)).has_value(),
        GetParam().on);
}

// The off words are matched without regard to case but not trimmed: Off switches telemetry off,
// while the same word after a space does not. The launch argument wins over a variable that says
// 1, and it counts only with a single leading dash.
INSTANTIATE_TEST_SUITE_P(
    Values, TelemetrySwitchTest,
    ::testing::Values(SwitchCase{QStringLiteral("FALSE"), {}, false}, SwitchCase{QStringLiteral("Off"), {}, false},
                      SwitchCase{QStringLiteral("0"), {}, false}, SwitchCase{QStringLiteral("no"), {}, false},
                      SwitchCase{QStringLiteral("1"), {}, true}, SwitchCase{QStringLiteral("yes"), {}, true},
                      SwitchCase{QStringLiteral(""), {}, true}, SwitchCase{QStringLiteral(" off"), {}, true},
                      SwitchCase{std::nullopt, {}, true},
                      SwitchCase{QStringLiteral("1"), {QStringLiteral("-WrenikClientTelemetryDisabled")}, false},
                      SwitchCase{std::nullopt, {QStringLiteral("--WrenikClientTelemetryDisabled")}, true}));

TEST_F(TelemetryTest, SwitchingOffForgetsEverythingAndStopsObserving)
{
    on(false);
    // Recorded directly and so queued at once. The repeated switch-on must keep it: the expected
    // size of 2 is this event on /route-1 plus the emitted one on /route-2.
    telemetry->recordFailure(serverFailure(1));
    telemetry->setEnabled(true); // a second registration would record every failure twice
    emit NotificationCenter::instance().wrenikRequestFailure(serverFailure(2));
    ASSERT_TRUE(servePostedEvents());
    ASSERT_EQ(telemetry->events().size(), 2);

    telemetry->setEnabled(false);
    EXPECT_TRUE(telemetry->events().isEmpty());
    EXPECT_FALSE(telemetry->isObservingFailures());
    // Emitted with nobody listening. The posted events are served all the same, so that a
    // connection left behind would have its chance to queue the failure.
    emit NotificationCenter::instance().wrenikRequestFailure(serverFailure(3));
    ASSERT_TRUE(servePostedEvents());
    EXPECT_TRUE(telemetry->events().isEmpty());
    // A direct call bypasses the observer, so record has to check the switch itself. It answers
    // with no id instead of queuing.
    EXPECT_FALSE(telemetry->record(eventOf(clock->now(), QStringLiteral("x"))).has_value());
}

TEST_F(TelemetryTest, TheSwitchVariableIsReadFromTheProcessEnvironment)
{
    // This changes the environment of the whole test process. The checks are EXPECTs, which do not
    // leave the test, so the qunsetenv further down is reached even after a failed comparison and
    // later tests find the variable unset.
    qputenv(MacClientTelemetry::enabledVariableName, "Off");
    EXPECT_EQ(MacClientTelemetry::LaunchEnvironment::current().enabledVariable, QStringLiteral("Off"));
    qputenv(MacClientTelemetry::enabledVariableName, "");
    EXPECT_EQ(MacClientTelemetry::LaunchEnvironment::current().enabledVariable, QString());
    qunsetenv(MacClientTelemetry::enabledVariableName);
    EXPECT_FALSE(MacClientTelemetry::LaunchEnvironment::current().enabledVariable.has_value());
    EXPECT_EQ(MacClientTelemetry::LaunchEnvironment::current().arguments, QCoreApplication::arguments());
}

TEST_F(TelemetryTest, AFailurePostedOnAnotherThreadIsRecordedOnThisOne)
{
    on(false);
    std::thread poster([] { emit NotificationCenter::instance().wrenikRequestFailure(serverFailure(7)); });
    // Joined before waiting, so the failure must survive the end of the thread that emitted it. It
    // can only arrive through this thread's event loop, which the wait below runs.
    poster.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return telemetry->events().size() == 1; }, 5000));
    EXPECT_EQ(telemetry->events().first().route, QStringLiteral("/route-7"));
}

// --- Events of each kind of failure ------------------------------------------------------------

TEST_F(TelemetryTest, AReportedRequestFailureBecomesAnEventWithItsFields)
{
    on(false);
    HttpRequest request(QUrl(endpoint().toString() + QStringLiteral("/input-jobs/ABC/cancellation")),
                        QByteArrayLiteral("PUT"));
    request.setHeader(QByteArrayLiteral("X-Request-ID"), QByteArrayLiteral("8d3c2b1a-0f4e-4a5b-9c6d-7e8f9a0b1c2d"));
    // There is no error object, so the status alone decides: 404 gives the kind validation and the
    // reason http_4xx. The endpoint passed along marks the part of the URL to leave out, and only
    // the first segment after it is kept, so /v1/input-jobs/ABC/cancellation becomes /input-jobs
    // without the job's id.
    WrenikRequestFailure::report(nullptr, 404, request, endpoint());
    EXPECT_TRUE(telemetry->events().isEmpty()) << "recorded from the event loop, not inside the reporter";
    ASSERT_TRUE(servePostedEvents());

    ASSERT_EQ(telemetry->events().size(), 1);
    const Event& event = telemetry->events().first();
    EXPECT_EQ(event.kind, QStringLiteral("validation"));
    EXPECT_EQ(event.reason, QStringLiteral("http_4xx"));
    EXPECT_EQ(event.surface, QStringLiteral("http"));
    EXPECT_EQ(event.phase, QStringLiteral("put"));
    EXPECT_EQ(event.route, QStringLiteral("/input-jobs"));
    EXPECT_EQ(event.requestID, QStringLiteral("8d3c2b1a-0f4e-4a5b-9c6d-7e8f9a0b1c2d"));
    EXPECT_EQ(event.status, 404);
    EXPECT_FALSE(event.recoverable);
    EXPECT_FALSE(event.synthetic);
    EXPECT_EQ(event.attempts, 0);
    // The virtual clock has not moved since the report, so the date can be compared exactly.
    EXPECT_EQ(event.date, clock->now());
}

TEST_F(TelemetryTest, MicrophonePermissionWhileRecording)
{
    on(false);
    // The label for the reason is built from the kind's name: input_ followed by the name in lower
    // case. The stage gives both the phase and the last part of the route.
    const auto id =
        telemetry->recordInputFailure(InputIssue(InputIssue::Kind::microphonePermission, InputIssue::Stage::recording),
                                      QStringLiteral("5B7A0C2E-1D3F-4E5A-8B9C-0D1E2F3A4B5C"));
    ASSERT_TRUE(id.has_value());
    ASSERT_EQ(telemetry->events().size(), 1);
    const Event& event = telemetry->events().first();
    EXPECT_EQ(event.id, *id);
    EXPECT_EQ(event.kind, QStringLiteral("permission"));
    EXPECT_EQ(event.reason, QStringLiteral("input_microphonepermission"));
    EXPECT_EQ(event.surface, QStringLiteral("keyboard"));
    EXPECT_EQ(event.phase, QStringLiteral("recording"));
    EXPECT_EQ(event.route, QStringLiteral("/keyboard-input/recording"));
    // The event keeps the request id in the case it was given. It is turned to lower case only
    // when the batch is written.
    EXPECT_EQ(event.requestID, QStringLiteral("5B7A0C2E-1D3F-4E5A-8B9C-0D1E2F3A4B5C"));
    EXPECT_FALSE(event.status.has_value());
    EXPECT_FALSE(event.recoverable);
}

TEST_F(TelemetryTest, AnIssueIsRecoverableWhenItsInputIsKeptOrItFailedAtDelivery)
{
    on(false);
    using Kind = InputIssue::Kind;
    using Stage = InputIssue::Stage;
    // The three issues differ in kind and stage, so none is taken for a duplicate. The first is
    // recoverable through its flag, the second through the delivery stage although its flag is
    // false, and the third has neither.
    telemetry->recordInputFailure(InputIssue(Kind::network, Stage::processing, true));
    telemetry->recordInputFailure(InputIssue(Kind::pasteUnconfirmed, Stage::delivery, false));
    telemetry->recordInputFailure(InputIssue(Kind::service, Stage::preparation, false));
    ASSERT_EQ(telemetry->events().size(), 3);
    EXPECT_TRUE(telemetry->events()[0].recoverable);
    EXPECT_TRUE(telemetry->events()[1].recoverable);
    EXPECT_EQ(telemetry->events()[1].route, QStringLiteral("/keyboard-input/delivery"));
    EXPECT_FALSE(telemetry->events()[2].recoverable);
    EXPECT_EQ(telemetry->events()[2].phase, QStringLiteral("preparation"));
}

class IssueLabelTest : public ::testing::TestWithParam<std::pair<InputIssue::Kind, const char*>>
{
};

TEST_P(IssueLabelTest, EveryIssueKindHasItsLabel)
{
    EXPECT_EQ(MacClientTelemetry::issueKindLabel(GetParam().first), QString::fromLatin1(GetParam().second));
}

using IssueKind = InputIssue::Kind;
// Eighteen kinds share eight labels: five are validation, three permission, five business, and the
// last five have a label each. The label is more than a name, because it also sets the severity in
// a batch: server, recoverable_runtime and unknown are sent as ERROR and the others as WARN.
INSTANTIATE_TEST_SUITE_P(
    Kinds, IssueLabelTest,
    ::testing::Values(
        std::pair{IssueKind::noTarget, "validation"}, std::pair{IssueKind::selectionRequired, "validation"},
        std::pair{IssueKind::recordingTooLong, "validation"}, std::pair{IssueKind::secureTarget, "validation"},
        std::pair{IssueKind::noSpeech, "validation"}, std::pair{IssueKind::accessibility, "permission"},
        std::pair{IssueKind::microphonePermission, "permission"}, std::pair{IssueKind::shortcut, "permission"},
        std::pair{IssueKind::microphoneUnavailable, "business"}, std::pair{IssueKind::settingsConflict, "business"},
        std::pair{IssueKind::unavailable, "business"}, std::pair{IssueKind::targetChanged, "business"},
        std::pair{IssueKind::pasteUnconfirmed, "business"}, std::pair{IssueKind::network, "network"},
        std::pair{IssueKind::service, "server"}, std::pair{IssueKind::signIn, "auth"},
        std::pair{IssueKind::storage, "recoverable_runtime"}, std::pair{IssueKind::unknown, "unknown"}));

TEST(IssueLabelCoverage, TheTableCoversEveryKind)
{
    // Each kind appears once in the table above; a kind added later must be given a label there.
    EXPECT_EQ(InputIssue::allKinds.size(), 18u);
}

// One error given to recordIdentityError and what should come of it. The error is a factory, so
// the exception is made while the test runs and not when the parameter list is built.
struct ErrorCase
{
    const char* name;
    std::function<std::exception_ptr()> error;
    // When set, the token passed along belongs to a task that is already cancelled at the time of
    // the call.
    bool cancelTask;
    std::optional<QString> kind; // none: nothing is recorded
};

class IdentityErrorTest : public TelemetryTest, public ::testing::WithParamInterface<ErrorCase>
{
};

// Surface, phase and route are fixed for identity errors, and the reason repeats the kind, so the
// kind is the one field that tells two such events apart.
TEST_P(IdentityErrorTest, IsRecordedWithTheKindOfItsError)
{
    on(false);
    CancellationSource task;
    if (GetParam().cancelTask) {
        task.cancel();
    }
    telemetry->recordIdentityError(GetParam().error(), task.token());
    // An error without an expected kind must leave the queue untouched. The test ends here, as
    // there is no event to compare.
    if (!GetParam().kind) {
        EXPECT_TRUE(telemetry->events().isEmpty());
        return;
    }
    ASSERT_EQ(telemetry->events().size(), 1);
    const Event& event = telemetry->events().first();
    EXPECT_EQ(event.kind, *GetParam().kind);
    EXPECT_EQ(event.reason, *GetParam().kind);
    EXPECT_EQ(event.surface, QStringLiteral("token"));
    EXPECT_EQ(event.phase, QStringLiteral("post"));
    EXPECT_EQ(event.route, QStringLiteral("/identity"));
    EXPECT_FALSE(event.requestID.has_value());
    // This holds for the ServiceBusy case too: its 503 is used to choose the kind server but is
    // not copied into the event.
    EXPECT_FALSE(event.status.has_value());
}

// Three error types mean a cancellation by themselves and record nothing, even with a live task.
// INPUT_SIGN_IN_REQUIRED appears twice: it is recorded as auth normally and dropped when its task
// was cancelled. A provider error is likewise dropped for the kind cancelled but recorded as
// unknown for the kind unavailable.
INSTANTIATE_TEST_SUITE_P(
    Errors, IdentityErrorTest,
    ::testing::Values(
        ErrorCase{"ClosedSignIn",
                  [] { return std::make_exception_ptr(MacProviderError(MacProviderError::Kind::cancelled)); }, false,
                  std::nullopt},
        ErrorCase{"CancelledTransfer", [] { return std::make_exception_ptr(URLError(URLError::cancelled)); }, false,
                  std::nullopt},
        ErrorCase{"CancelledTask", [] { return std::make_exception_ptr(CancellationError()); }, false, std::nullopt},
        ErrorCase{"AnyErrorOfACancelledTask",
                  [] { return std::make_exception_ptr(InputFailure(QStringLiteral("INPUT_SIGN_IN_REQUIRED"))); }, true,
                  std::nullopt},
        ErrorCase{"RefusedSignIn", [] { return std::make_exception_ptr(MacAuthError::unableToSignIn()); }, false,
                  QStringLiteral("auth")},
        ErrorCase{"TooManyAttempts", [] { return std::make_exception_ptr(MacAuthError::tooManyAttempts()); }, false,
                  QStringLiteral("auth")},
        ErrorCase{"UnavailableProvider",
                  [] { return std::make_exception_ptr(MacProviderError(MacProviderError::Kind::unavailable)); }, false,
                  QStringLiteral("unknown")},
        ErrorCase{"TimedOut", [] { return std::make_exception_ptr(URLError(URLError::timedOut)); }, false,
                  QStringLiteral("network")},
        ErrorCase{"SignInRequired",
                  [] { return std::make_exception_ptr(InputFailure(QStringLiteral("INPUT_SIGN_IN_REQUIRED"))); }, false,
                  QStringLiteral("auth")},
        ErrorCase{"ServiceBusy", [] { return std::make_exception_ptr(InputFailure(QString(), 503)); }, false,
                  QStringLiteral("server")}),
    [](const auto& info) { return std::string(info.param.name); });

struct TranslationCase
{
    const char* name;
    std::function<std::exception_ptr()> error;
    TranslationMode mode;
    // Without a value nothing may be recorded, and the surface and route of that case are not
    // looked at.
    std::optional<QString> kind;
    QString surface;
    QString route;
};

class TranslationErrorTest : public TelemetryTest, public ::testing::WithParamInterface<TranslationCase>
{
};

// The mode decides where an event belongs and the error decides its kind. The route is
// /translation/ followed by the mode's name, with its capitals kept, as in
// /translation/systemAudio.
TEST_P(TranslationErrorTest, IsRecordedWithTheModeAndKind)
{
    on(false);
    telemetry->recordTranslationError(GetParam().error(), GetParam().mode);
    if (!GetParam().kind) {
        EXPECT_TRUE(telemetry->events().isEmpty());
        return;
    }
    ASSERT_EQ(telemetry->events().size(), 1);
    const Event& event = telemetry->events().first();
    EXPECT_EQ(event.kind, *GetParam().kind);
    EXPECT_EQ(event.reason, *GetParam().kind);
    EXPECT_EQ(event.surface, GetParam().surface);
    EXPECT_EQ(event.phase, QStringLiteral("runtime"));
    EXPECT_EQ(event.route, GetParam().route);
    EXPECT_FALSE(event.recoverable);
}

// The message holds an address on purpose. The test expects both kind and reason to equal the
// label passed here, so nothing of the text may end up in either.
TranslationServiceError serviceError(TranslationServiceError::TelemetryKind kind)
{
    return TranslationServiceError(QStringLiteral("Translation failed for ada@example.com"), kind);
}

// In these cases media reports the surface ws and the other modes rtc. A service error brings its
// own kind, a URL error becomes network and an unrelated exception unknown, while both forms of
// cancellation leave no event.
INSTANTIATE_TEST_SUITE_P(
    Errors, TranslationErrorTest,
    ::testing::Values(
        TranslationCase{"MediaSession",
                        [] {
                            return std::make_exception_ptr(
                                serviceError(TranslationServiceError::TelemetryKind::recoverable_runtime));
                        },
                        TranslationMode::media, QStringLiteral("recoverable_runtime"), QStringLiteral("ws"),
                        QStringLiteral("/translation/media")},
        TranslationCase{
            "Conversation",
            [] { return std::make_exception_ptr(serviceError(TranslationServiceError::TelemetryKind::permission)); },
            TranslationMode::conversation, QStringLiteral("permission"), QStringLiteral("rtc"),
            QStringLiteral("/translation/conversation")},
        TranslationCase{"SystemAudioOffline",
                        [] { return std::make_exception_ptr(URLError(URLError::notConnectedToInternet)); },
                        TranslationMode::systemAudio, QStringLiteral("network"), QStringLiteral("rtc"),
                        QStringLiteral("/translation/systemAudio")},
        TranslationCase{"MicrophoneOther", [] { return std::make_exception_ptr(std::runtime_error("boom")); },
                        TranslationMode::microphone, QStringLiteral("unknown"), QStringLiteral("rtc"),
                        QStringLiteral("/translation/microphone")},
        TranslationCase{"Cancelled",
                        [] { return std::make_exception_ptr(CancellationError()); },
                        TranslationMode::media,
                        std::nullopt,
                        {},
                        {}},
        TranslationCase{"CancelledTransfer",
                        [] { return std::make_exception_ptr(URLError(URLError::cancelled)); },
                        TranslationMode::microphone,
                        std::nullopt,
                        {},
                        {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TelemetryTest, ATranslationErrorOfACancelledTaskRecordsNothing)
{
    on(false);
    CancellationSource task;
    // The error below is an ordinary network failure that a running task would have recorded.
    // Cancellation therefore has to be read from the token as well as from the type of the error.
    task.cancel();
    telemetry->recordTranslationError(
        std::make_exception_ptr(serviceError(TranslationServiceError::TelemetryKind::network)),
        TranslationMode::conversation, task.token());
    EXPECT_TRUE(telemetry->events().isEmpty());
}

TEST_F(TelemetryTest, TheProbeIsRecordedOnlyWhenTheLaunchArgumentsAskForIt)
{
    on(false);
    telemetry->sendProbeIfRequested();
    EXPECT_TRUE(telemetry->events().isEmpty());

    // Changed after telemetry was built and switched on: the arguments are read when the probe is
    // requested, not once at the start.
    launch.arguments = {QStringLiteral("quibrel"), QStringLiteral("-WrenikClientTelemetrySyntheticProbe")};
    telemetry->sendProbeIfRequested();
    ASSERT_EQ(telemetry->events().size(), 1);
    const Event& probe = telemetry->events().first();
    // The key joins kind, reason, surface, phase and route with bars, in that order. Status,
    // request id and the synthetic flag are not part of it.
    EXPECT_EQ(MacClientTelemetry::dedupeKey(probe),
              QStringLiteral("unknown|unknown|http|preflight|/client-telemetry/probe"));
    EXPECT_TRUE(probe.synthetic);
    EXPECT_FALSE(probe.recoverable);

    // Switching off also removes the probe recorded above, so the empty queue afterwards shows
    // that the second request added nothing although the argument is still present.
    telemetry->setEnabled(false);
    telemetry->sendProbeIfRequested();
    EXPECT_TRUE(telemetry->events().isEmpty());
}

// --- De-duplication and limits -----------------------------------------------------------------

TEST_F(TelemetryTest, TheSameFailureTenSecondsLaterIsTheSameEvent)
{
    on(false);
    WrenikRequestFailure later = serverFailure();
    later.status = 500; // status and request id are not part of the key
    later.requestID = QStringLiteral("not-a-uuid");
    // Spells out the five text fields of serverFailure(0), so an event given to record directly
    // and a failure given to recordFailure meet under the same key.
    const auto first =
        telemetry->record(eventOf(clock->now(), QStringLiteral("server"), QStringLiteral("http_5xx"),
                                  QStringLiteral("http"), QStringLiteral("get"), QStringLiteral("/route-0")));
    clock->advance(10s);
    telemetry->recordFailure(later);
    ASSERT_EQ(telemetry->events().size(), 1);
    EXPECT_EQ(telemetry->events().first().id, *first);

    // Both calls name the first event.
    clock->advance(10s);
    // Two calls that both return no id would compare equal as well. The size of 2 checked next
    // rules that out: the first call queued an event and the second named it.
    EXPECT_EQ(telemetry->recordInputFailure(InputIssue(InputIssue::Kind::noSpeech, InputIssue::Stage::processing)),
              telemetry->recordInputFailure(InputIssue(InputIssue::Kind::noSpeech, InputIssue::Stage::processing)));
    EXPECT_EQ(telemetry->events().size(), 2);
}

// On the virtual time line the failures come at 0, 59, 60 and 121 seconds. The one at 59 is a
// duplicate of the first. Those at 60 and 121 are new, the last because it lies 61 seconds after
// the event at 60, which opened a window of its own.
TEST_F(TelemetryTest, TheWindowCountsFromTheFirstEventOfAKey)
{
    on(false);
    telemetry->recordFailure(serverFailure());
    clock->advance(59s);
    telemetry->recordFailure(serverFailure()); // a duplicate does not renew the window
    EXPECT_EQ(telemetry->events().size(), 1);
    clock->advance(1s); // exactly 60 s after the first: forgotten
    telemetry->recordFailure(serverFailure());
    EXPECT_EQ(telemetry->events().size(), 2);
    clock->advance(61s);
    telemetry->recordFailure(serverFailure());
    EXPECT_EQ(telemetry->events().size(), 3);
}

TEST_F(TelemetryTest, ARequestIdSeenWithinTheWindowIsNotQueuedAgainWhateverItsKind)
{
    on(false);
    const QString requestID = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    const auto first =
        telemetry->recordInputFailure(InputIssue(InputIssue::Kind::service, InputIssue::Stage::processing), requestID);
    // Well inside the 60 second window. The failure below has another kind, reason, surface and
    // route than the first event, so its key is new and the shared request id is the only reason
    // to leave it out.
    clock->advance(30s);
    WrenikRequestFailure failure = serverFailure();
    failure.kind = QStringLiteral("rate_limited");
    failure.requestID = requestID;
    telemetry->recordFailure(failure);
    EXPECT_EQ(telemetry->events().size(), 1);
    EXPECT_EQ(
        telemetry->recordInputFailure(InputIssue(InputIssue::Kind::network, InputIssue::Stage::delivery), requestID),
        first);

    // A request id that is no UUID is never remembered: only the key de-duplicates it.
    const auto a = telemetry->recordInputFailure(InputIssue(InputIssue::Kind::noTarget, InputIssue::Stage::delivery),
                                                 QStringLiteral("request-7"));
    const auto b = telemetry->recordInputFailure(InputIssue(InputIssue::Kind::storage, InputIssue::Stage::delivery),
                                                 QStringLiteral("request-7"));
    EXPECT_NE(a, b);
    EXPECT_EQ(telemetry->events().size(), 3);
}

TEST_F(TelemetryTest, AFullQueueDropsANewEventButStillNamesAQueuedDuplicate)
{
    // Without automatic flushing nothing leaves the queue, so the 64 failures with different keys
    // fill it to its limit.
    on(false);
    for (int i = 0; i < 64; ++i) {
        telemetry->recordFailure(serverFailure(i));
    }
    ASSERT_EQ(telemetry->events().size(), 64);
    // With the reason, surface and phase left empty its key matches no queued event, so the full
    // queue turns it away and record returns no id.
    const Event extra = eventOf(clock->now(), QStringLiteral("server"), {}, {}, {}, QStringLiteral("/route-64"));
    EXPECT_FALSE(telemetry->record(extra).has_value());
    EXPECT_EQ(telemetry->events().size(), 64);

    // The fields set below complete the key of serverFailure(5). The search for a duplicate has to
    // come before the check for room, because the id of the queued event is returned even though
    // nothing could be added.
    Event duplicate = extra;
    duplicate.id = QUuid::createUuid();
    duplicate.reason = QStringLiteral("http_5xx");
    duplicate.surface = QStringLiteral("http");
    duplicate.phase = QStringLiteral("get");
    duplicate.route = QStringLiteral("/route-5");
    EXPECT_EQ(telemetry->record(duplicate), telemetry->events()[5].id);
}

// Two limits are at work here, 64 queued events and 120 remembered keys. Flushing first empties
// the queue without forgetting the keys, so the second limit can be reached while the first is far
// away.
TEST_F(TelemetryTest, AtMost120KeysAreRememberedAtOnce)
{
    on();
    for (int i = 0; i < 64; ++i) {
        telemetry->recordFailure(serverFailure(i));
    }
    // The 64 events leave in batches of 20, 20, 20 and 4. Each run takes 2 virtual seconds, so 8
    // seconds pass and the keys of the uploaded events are still inside their 60 second window.
    for (int upload = 0; upload < 4; ++upload) {
        runPendingFlush();
    }
    ASSERT_TRUE(telemetry->events().isEmpty());
    // These 56 failures bring the remembered keys to 64 + 56 = 120 while the queue holds only 56
    // of 64. The refusal that follows is therefore due to the keys and not to a full queue.
    for (int i = 64; i < 120; ++i) {
        telemetry->recordFailure(serverFailure(i));
    }
    EXPECT_EQ(telemetry->events().size(), 56);
    EXPECT_FALSE(telemetry->recordInputFailure(InputIssue(InputIssue::Kind::unknown, InputIssue::Stage::processing)));
    // The remembered keys expire; the queue itself is not touched by that, only the pending flush
    // takes its first batch meanwhile.
    clock->advance(60s);
    // The flush came due on the way, 2 seconds into the 60, and its answer cannot be handled
    // before the event loop runs. The batch of 20 is thus still out and 56 - 20 = 36 events
    // remain. The next one makes 37, as by now the oldest keys are 68 seconds old and the newest
    // exactly 60.
    ASSERT_TRUE(telemetry->isSending());
    EXPECT_EQ(telemetry->events().size(), 56 - MacClientTelemetry::maximumBatchEvents);
    EXPECT_TRUE(telemetry->recordInputFailure(InputIssue(InputIssue::Kind::unknown, InputIssue::Stage::processing)));
    EXPECT_EQ(telemetry->events().size(), 57 - MacClientTelemetry::maximumBatchEvents);
}

TEST_F(TelemetryTest, AfterAResetTheSameEventIsQueuedAgain)
{
    on();
    const auto first =
        telemetry->recordInputFailure(InputIssue(InputIssue::Kind::signIn, InputIssue::Stage::preparation),
                                      QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    // Makes sure that there is a flush to cancel, since the check after the reset would otherwise
    // prove nothing.
    ASSERT_TRUE(telemetry->hasPendingFlush());
    telemetry->reset();
    EXPECT_TRUE(telemetry->events().isEmpty());
    EXPECT_FALSE(telemetry->hasPendingFlush());
    EXPECT_TRUE(telemetry->isEnabled()) << "a reset leaves telemetry on";

    const auto second =
        telemetry->recordInputFailure(InputIssue(InputIssue::Kind::signIn, InputIssue::Stage::preparation),
                                      QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    ASSERT_TRUE(second.has_value());
    // The same key and the same request id come back with a new event id, so the reset has cleared
    // both memories along with the queue.
    EXPECT_NE(first, second);
    EXPECT_EQ(telemetry->events().size(), 1);
}

// --- The batch ---------------------------------------------------------------------------------

TEST_F(TelemetryTest, ABatchCarriesTheSchemaTheClientAndEachEvent)
{
    on();
    HttpRequest request(QUrl(endpoint().toString() + QStringLiteral("/input-jobs/ABC")), QByteArrayLiteral("GET"));
    request.setHeader(QByteArrayLiteral("X-Request-ID"), QByteArrayLiteral("8D3C2B1A-0F4E-4A5B-9C6D-7E8F9A0B1C2D"));
    WrenikRequestFailure::report(nullptr, 404, request, endpoint());
    ASSERT_TRUE(servePostedEvents());
    ASSERT_EQ(telemetry->events().size(), 1);
    // Id and time are taken before the flush, because an accepted upload empties the queue and the
    // flush moves the clock by 2 seconds. That is why occurred_at is compared with this earlier
    // value and sent_at with the clock afterwards.
    const QString eventID = telemetry->events().first().id.toString(QUuid::WithoutBraces).toLower();
    const QString occurredAt = clock->now().toString(Qt::ISODate);
    runPendingFlush();

    ASSERT_EQ(service.requestCount(), 1);
    const FakeService::Request sent = service.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, eventsPath);
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("X-Client-ID"), "wrenik-macos");
    EXPECT_EQ(sent.header("X-Client-Platform"), "macOS");
    EXPECT_EQ(sent.header("X-Client-Version"), "2.4.1");
    EXPECT_EQ(sent.header("X-OS-Version"), "14.5.0");
    // This header names the upload itself. The id of the failed request travels in the body, under
    // trace.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(QString::fromLatin1(sent.header("X-Request-ID")))
                    .hasMatch());
    // The fixture starts without a stored session, so there is no token to send.
    EXPECT_FALSE(sent.hasHeader("Authorization"));

    const QJsonObject body = jsonOf(sent.body);
    EXPECT_EQ(body.value(QStringLiteral("schema_version")).toString(), QStringLiteral("corvane.client_telemetry.v1"));
    EXPECT_EQ(body.value(QStringLiteral("sent_at")).toString(), clock->now().toString(Qt::ISODate));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(body.value(QStringLiteral("sent_at")).toString())
                    .hasMatch());
    // Whole objects are compared here and for the event below, so an added key fails the test just
    // as a missing one does. The platform is written macos in the body, while the header carries
    // the client's own spelling macOS.
    const QJsonObject expectedClient{
        {QStringLiteral("platform"), QStringLiteral("macos")},
        {QStringLiteral("app"), QStringLiteral("wrenik-macos")},
        {QStringLiteral("product_profile"), QStringLiteral("global")},
        {QStringLiteral("runtime"), QStringLiteral("native")},
        {QStringLiteral("app_version"), QStringLiteral("2.4.1")},
        {QStringLiteral("build_number"), QStringLiteral("42")},
        {QStringLiteral("os_version"), QStringLiteral("14.5.0")},
        {QStringLiteral("release_sha"), QStringLiteral("abcdef1")},
    };
    EXPECT_EQ(body.value(QStringLiteral("client")).toObject(), expectedClient);

    const QJsonArray events = body.value(QStringLiteral("events")).toArray();
    ASSERT_EQ(events.size(), 1);
    // The kind validation appears in the exception type and sets the severity to WARN. The request
    // id was given in upper case and is expected in lower case. There is no synthetic attribute,
    // because it is written only for events that carry the flag.
    const QJsonObject expectedEvent{
        {QStringLiteral("event_id"), eventID},
        {QStringLiteral("event_name"), QStringLiteral("client.error")},
        {QStringLiteral("occurred_at"), occurredAt},
        {QStringLiteral("severity_text"), QStringLiteral("WARN")},
        {QStringLiteral("body"), QStringLiteral("Client operation failed")},
        {QStringLiteral("route"), QJsonObject{{QStringLiteral("path_template"), QStringLiteral("/input-jobs")}}},
        {QStringLiteral("attributes"),
         QJsonObject{
             {QStringLiteral("exception.type"), QStringLiteral("WrenikClientError.validation")},
             {QStringLiteral("exception.message"), QStringLiteral("Client operation failed")},
             {QStringLiteral("corvane.error.kind"), QStringLiteral("validation")},
             {QStringLiteral("corvane.error.reason"), QStringLiteral("http_4xx")},
             {QStringLiteral("corvane.error.surface"), QStringLiteral("http")},
             {QStringLiteral("failure.phase"), QStringLiteral("get")},
             {QStringLiteral("corvane.error.recoverable"), false},
             {QStringLiteral("http.status_code"), 404},
         }},
        {QStringLiteral("trace"),
         QJsonObject{{QStringLiteral("request_id"), QStringLiteral("8d3c2b1a-0f4e-4a5b-9c6d-7e8f9a0b1c2d")}}},
    };
    EXPECT_EQ(events.first().toObject(), expectedEvent);
}

struct ReleaseCase
{
    std::optional<QString> release;
    // No value means that the key must be missing from the object, not that it is sent empty.
    std::optional<QString> sent;
};

class ReleaseSHATest : public TelemetryTest, public ::testing::WithParamInterface<ReleaseCase>
{
};

TEST_P(ReleaseSHATest, OnlySevenToSixtyFourHexDigitsAreSentInLowerCase)
{
    client.releaseSHA = GetParam().release;
    const QJsonObject object = TelemetryBatch::clientObject(client);
    if (GetParam().sent) {
        EXPECT_EQ(object.value(QStringLiteral("release_sha")).toString(), *GetParam().sent);
    } else {
        EXPECT_FALSE(object.contains(QStringLiteral("release_sha")));
    }
}

// The lengths lie on both sides of each limit: 6 digits are refused and 7 accepted, 64 accepted
// and 65 refused. The letter g is no hex digit. A leading space is not trimmed away but makes the
// whole value unfit.
INSTANTIATE_TEST_SUITE_P(Values, ReleaseSHATest,
                         ::testing::Values(ReleaseCase{QStringLiteral("ABCDEF1"), QStringLiteral("abcdef1")},
                                           ReleaseCase{QStringLiteral("abcdef"), std::nullopt},
                                           ReleaseCase{QStringLiteral("abcdefg"), std::nullopt},
                                           ReleaseCase{QStringLiteral(" abcdef1"), std::nullopt},
                                           ReleaseCase{QString(64, u'F'), QString(64, u'f')},
                                           ReleaseCase{QString(65, u'a'), std::nullopt},
                                           ReleaseCase{std::nullopt, std::nullopt}));

TEST_F(TelemetryTest, TheClientLeavesOutWhatItsHeadersLeaveOut)
{
    // A version with a character outside ASCII is dropped whole, not shortened. A build of nothing
    // but spaces is dropped after trimming, while the system version loses its outer white space
    // and is kept.
    client.version = QStringLiteral("1.0β");
    client.build = QStringLiteral("  ");
    client.osVersion = QStringLiteral(" 6.1.0\n");
    const QJsonObject object = TelemetryBatch::clientObject(client);
    EXPECT_FALSE(object.contains(QStringLiteral("app_version")));
    EXPECT_FALSE(object.contains(QStringLiteral("build_number")));
    EXPECT_EQ(object.value(QStringLiteral("os_version")).toString(), QStringLiteral("6.1.0"));
    EXPECT_EQ(object.value(QStringLiteral("platform")).toString(), QStringLiteral("macos"));
    EXPECT_EQ(object.value(QStringLiteral("app")).toString(), QStringLiteral("wrenik-macos"));
}

TEST(TelemetryBatchBody, IsStampedInWholeSecondsAndKeepsTheEventsInOrder)
{
    const WrenikClientContext client{QStringLiteral("wrenik-macos"), QStringLiteral("macOS"),  QStringLiteral("2.4.1"),
                                     QStringLiteral("42"),           QStringLiteral("14.5.0"), std::nullopt};
    // This is 09:30:00 UTC on the day the assertion below spells out.
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1'777'627'800, Qt::UTC);
    const QList<Event> events{eventOf(date, QStringLiteral("auth")), eventOf(date, QStringLiteral("server"))};
    // The sending time is 999 ms later and expressed one hour ahead of UTC, so its local form is
    // 10:30:00.999. The batch must cut the fraction instead of rounding it and convert to UTC,
    // which gives 09:30:00Z again.
    const QByteArray body = TelemetryBatch::batchBody(events, client, date.addMSecs(999).toOffsetFromUtc(3600));

    // The body is compact JSON on a single line.
    EXPECT_FALSE(body.contains('\n'));
    const QJsonObject batch = jsonOf(body);
    EXPECT_EQ(batch.value(QStringLiteral("schema_version")), QStringLiteral("corvane.client_telemetry.v1"));
    EXPECT_EQ(batch.value(QStringLiteral("sent_at")), QStringLiteral("2026-05-01T09:30:00Z"));
    EXPECT_EQ(batch.value(QStringLiteral("client")).toObject(), TelemetryBatch::clientObject(client));
    EXPECT_EQ(eventIDs(batch), idsOf(events));
}

TEST(TelemetryEventObject, StatusSeverityTraceAndSyntheticFlag)
{
    Event event = eventOf(QDateTime::fromSecsSinceEpoch(1'777'627'800, Qt::UTC), QStringLiteral("auth"));
    // Captures the event by reference and builds the object anew on each call, so every check sees
    // the changes made to the event just before it.
    const auto attributes = [&] {
        return TelemetryBatch::eventObject(event).value(QStringLiteral("attributes")).toObject();
    };
    const QString statusKey = QStringLiteral("http.status_code");

    EXPECT_FALSE(attributes().contains(statusKey));
    // Values on the outer side of both limits: a status is written only from 100 to 599, and
    // anything else is left out without affecting the rest of the event.
    for (int status : {0, 99, 600}) {
        event.status = status;
        EXPECT_FALSE(attributes().contains(statusKey)) << status;
    }
    for (int status : {100, 404, 599}) {
        event.status = status;
        // The default of -1 keeps a missing key from passing for a real status.
        EXPECT_EQ(attributes().value(statusKey).toInt(-1), status);
    }

    // These three kinds are the ones sent as ERROR. The kinds in the next loop are WARN, among
    // them billing and rate_limited, which no input issue is labelled with.
    for (const char* kind : {"server", "unknown", "recoverable_runtime"}) {
        event.kind = QString::fromLatin1(kind);
        EXPECT_EQ(TelemetryBatch::eventObject(event).value(QStringLiteral("severity_text")), QStringLiteral("ERROR"));
    }
    for (const char* kind : {"auth", "network", "validation", "permission", "business", "rate_limited", "billing"}) {
        event.kind = QString::fromLatin1(kind);
        EXPECT_EQ(TelemetryBatch::eventObject(event).value(QStringLiteral("severity_text")), QStringLiteral("WARN"));
    }

    EXPECT_FALSE(TelemetryBatch::eventObject(event).contains(QStringLiteral("trace")));
    // QUuid itself would parse this form with braces, but a batch accepts only the plain one and
    // leaves the trace out otherwise. The same id without braces is then sent in lower case.
    event.requestID = QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}");
    EXPECT_FALSE(TelemetryBatch::eventObject(event).contains(QStringLiteral("trace")));
    event.requestID = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(TelemetryBatch::eventObject(event)
                  .value(QStringLiteral("trace"))
                  .toObject()
                  .value(QStringLiteral("request_id")),
              QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));

    EXPECT_FALSE(attributes().contains(QStringLiteral("corvane.telemetry.synthetic")));
    event.synthetic = true;
    EXPECT_EQ(attributes().value(QStringLiteral("corvane.telemetry.synthetic")), true);
    EXPECT_EQ(TelemetryBatch::eventObject(event).value(QStringLiteral("occurred_at")),
              QStringLiteral("2026-05-01T09:30:00Z"));
    // The number of upload attempts steers the retries inside the queue and is not told to the
    // service.
    EXPECT_FALSE(TelemetryBatch::eventObject(event)
                     .value(QStringLiteral("attributes"))
                     .toObject()
                     .contains(QStringLiteral("attempts")));
}

// Nothing the user said, typed or owns reaches the service in a batch.
TEST_F(TelemetryTest, NothingPersonalGoesIntoABatch)
{
    const QString email = QStringLiteral("ada.lovelace@example.com");
    const QString spoken = QStringLiteral("meet me at the old mill at nine");
    const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.c2VjcmV0.sig");
    // With a session stored, the token really is in use during the upload. It may appear in the
    // Authorization header and must not appear in the body, and both are checked below.
    storeSession(3600, token);
    on();

    InputFailure failure(QStringLiteral("INPUT_NO_SPEECH"));
    // The personal text is put into the free-form message, which is the easiest place for it to
    // slip into an event.
    failure.message = QStringLiteral("No speech from %1: %2").arg(email, spoken);
    telemetry->recordIdentityError(std::make_exception_ptr(failure));
    telemetry->recordIdentityError(std::make_exception_ptr(std::runtime_error(email.toStdString())));
    telemetry->recordTranslationError(std::make_exception_ptr(TranslationServiceError(
                                          spoken + u' ' + email, TranslationServiceError::TelemetryKind::business)),
                                      TranslationMode::media);
    telemetry->recordInputFailure(InputIssue(InputIssue::Kind::pasteUnconfirmed, InputIssue::Stage::delivery, true),
                                  QStringLiteral("5b7a0c2e-1d3f-4e5a-8b9c-0d1e2f3a4b5c"));
    // The address is in the query here, the address and a password are in the body, and the token
    // is in a header. What is reported from this request is the route /identity, the method and
    // the status.
    HttpRequest request(QUrl(endpoint().toString() + QStringLiteral("/identity/email/login?email=") + email),
                        QByteArrayLiteral("POST"));
    request.body = QStringLiteral("{\"email\":\"%1\",\"password\":\"hunter2\"}").arg(email).toUtf8();
    request.setHeader(QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8());
    WrenikRequestFailure::report(nullptr, 401, request, endpoint());
    // The four recording calls above have queued their events already. The reported request joins
    // them only now, which makes it the fifth and explains the use of index 4 at the end.
    ASSERT_TRUE(servePostedEvents());
    ASSERT_EQ(telemetry->events().size(), 5);
    runPendingFlush();

    ASSERT_EQ(service.requestCount(), 1);
    const QByteArray body = service.requests().first().body;
    // Fragments are searched for besides the full values, the first part of the address and the
    // middle section of the token, so a value that was merely shortened is found too.
    for (const QString& personal : {email, QStringLiteral("ada.lovelace"), spoken, token, QStringLiteral("hunter2"),
                                    QStringLiteral("c2VjcmV0")}) {
        EXPECT_FALSE(body.contains(personal.toUtf8())) << qPrintable(personal);
    }
    EXPECT_EQ(service.requests().first().header("Authorization"), "Bearer " + token.toUtf8());

    // Only these keys exist: each of them carries a class, a label, an id, a status or a flag.
    const QSet<QString> eventKeys{QStringLiteral("event_id"),    QStringLiteral("event_name"),
                                  QStringLiteral("occurred_at"), QStringLiteral("severity_text"),
                                  QStringLiteral("body"),        QStringLiteral("route"),
                                  QStringLiteral("attributes"),  QStringLiteral("trace")};
    const QSet<QString> attributeKeys{QStringLiteral("exception.type"),
                                      QStringLiteral("exception.message"),
                                      QStringLiteral("corvane.error.kind"),
                                      QStringLiteral("corvane.error.reason"),
                                      QStringLiteral("corvane.error.surface"),
                                      QStringLiteral("failure.phase"),
                                      QStringLiteral("corvane.error.recoverable"),
                                      QStringLiteral("corvane.telemetry.synthetic"),
                                      QStringLiteral("http.status_code")};
    const QJsonArray events = jsonOf(body).value(QStringLiteral("events")).toArray();
    ASSERT_EQ(events.size(), 5);
    // A list of permitted keys catches a field added later even when its content is none of the
    // texts searched for above. Such a field must be entered in these sets deliberately.
    for (const QJsonValue& value : events) {
        const QJsonObject event = value.toObject();
        for (const QString& key : event.keys()) {
            EXPECT_TRUE(eventKeys.contains(key)) << qPrintable(key);
        }
        for (const QString& key : event.value(QStringLiteral("attributes")).toObject().keys()) {
            EXPECT_TRUE(attributeKeys.contains(key)) << qPrintable(key);
        }
        EXPECT_EQ(event.value(QStringLiteral("body")).toString(), QStringLiteral("Client operation failed"));
    }
    EXPECT_EQ(events[4].toObject().value(QStringLiteral("route")).toObject().value(QStringLiteral("path_template")),
              QStringLiteral("/identity"));
}

// A refused e-mail sign-in reaches telemetry twice: the identity client's request failure through the
// notification, and the caller's sign-in error; neither carries the address or the password.
TEST_F(TelemetryTest, ARefusedEmailSignInIsRecordedWithoutTheAddressOrPassword)
{
    const QString email = QStringLiteral("grace.hopper@example.com");
    service.on("POST", QStringLiteral("/v1/identity/email/login"),
               Reply::json(QByteArrayLiteral("{\"error\":\"no account grace.hopper@example.com\"}"), 401));
    // Switched on before the sign-in, because the identity client's failure is announced while the
    // request is handled and would otherwise find no listener.
    on();
    // The settings live in a temporary directory, so the sign-in neither reads nor changes the
    // real defaults of the user running the tests.
    QTemporaryDir defaultsDir;
    MacIdentity identity(
        testServiceContext(endpoint(), std::make_shared<HttpTransport>(), clock), store,
        std::make_shared<QSettings>(defaultsDir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat));

    bool refused = false;
    try {
        awaitTask(identity.signInWithEmail(email, QStringLiteral("correct horse battery")));
    } catch (const MacAuthError&) {
        refused = true;
        // The current exception exists only inside the handler, so the error has to be recorded
        // here and not after the catch block.
        telemetry->recordIdentityError(std::current_exception());
    }
    ASSERT_TRUE(refused);
    ASSERT_TRUE(servePostedEvents());

    ASSERT_EQ(telemetry->events().size(), 2);
    // Keyed by the de-duplication key, so the comparison does not depend on which of the two
    // reports was queued first.
    QMap<QString, std::optional<int>> recorded;
    for (const Event& event : telemetry->events()) {
        recorded.insert(MacClientTelemetry::dedupeKey(event), event.status);
    }
    // Reason and surface differ, so neither report suppresses the other. Only the one made from
    // the HTTP answer knows the status.
    const QMap<QString, std::optional<int>> expected{{QStringLiteral("auth|auth|token|post|/identity"), std::nullopt},
                                                     {QStringLiteral("auth|http_401|http|post|/identity"), 401}};
    EXPECT_EQ(recorded, expected);

    runPendingFlush();
    const auto requests = service.requests();
    // The sign-in request reached the service first, so the upload is the last request and not the
    // first.
    ASSERT_EQ(requests.last().path, eventsPath);
    const QByteArray body = requests.last().body;
    EXPECT_EQ(eventIDs(jsonOf(body)).size(), 2);
    EXPECT_FALSE(body.contains("grace.hopper"));
    EXPECT_FALSE(body.contains("correct horse"));
}

// A failed request of the voice-input pipeline reaches telemetry through the notification, and its
// batch goes with the signed-in user's session.
class PipelineTelemetryTest : public InputAPIFixture
{
};

TEST_F(PipelineTelemetryTest, AJobTheServiceDoesNotKnowIsOneEventUnderItsRequestId)
{
    const InputCredentials session = signIn();
    // Automatic flushing is left at its default, which the upload at the end depends on. The
    // launch values are fixed to an empty set, so the environment and arguments of the test
    // process have no influence.
    MacClientTelemetry telemetry(MacClientTelemetry::Dependencies{
        .credentials = store,
        .context = context(),
        .session = {},
        .launchEnvironment = [] { return MacClientTelemetry::LaunchEnvironment{}; },
    });
    telemetry.setEnabled(true);
    const QUuid jobId = QUuid::createUuid();
    const QString cancellationPath = QStringLiteral("/v1/input-jobs/") + upper(jobId) + QStringLiteral("/cancellation");
    service.on("PUT", cancellationPath, FakeService::Reply::json("{}", 404));
    service.on("POST", eventsPath, FakeService::Reply::json("{}", 202));

    std::optional<QString> requestID;
    try {
        awaitTask(api().cancelJob(jobId));
    } catch (const InputFailure& failure) {
        // The thrown failure carries the id under which the request was sent. Telemetry must
        // report the same one, or the event could not be matched with the request.
        requestID = failure.requestID;
    }
    ASSERT_TRUE(requestID.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !telemetry.events().isEmpty(); }, 5000));

    ASSERT_EQ(telemetry.events().size(), 1);
    const Event& event = telemetry.events().first();
    EXPECT_EQ(MacClientTelemetry::dedupeKey(event), QStringLiteral("validation|http_4xx|http|put|/input-jobs"));
    EXPECT_EQ(event.status, 404);
    EXPECT_EQ(event.requestID, requestID);
    // The same request failing again under its id is known already.
    EXPECT_EQ(
        telemetry.recordInputFailure(InputIssue(InputIssue::Kind::unknown, InputIssue::Stage::processing), requestID),
        event.id);

    const qsizetype before = service.requestCount();
    // Moves exactly to the flush. The wait that follows covers the arrival of the batch but not
    // its answer, which is enough because only the request is examined.
    clock->advance(MacClientTelemetry::flushDelay);
    ASSERT_TRUE(service.waitForRequests(before + 1));
    const auto requests = service.requests();
    ASSERT_EQ(requests.last().path, eventsPath);
    EXPECT_EQ(requests.last().header("Authorization"), "Bearer " + session.accessToken.toUtf8());
    const QJsonObject sent = jsonOf(requests.last().body).value(QStringLiteral("events")).toArray().first().toObject();
    EXPECT_EQ(sent.value(QStringLiteral("trace")).toObject().value(QStringLiteral("request_id")).toString(),
              requestID->toLower());
    // The job's id stood in the path of the failed request. It is looked for in both cases, since
    // the batch changes the case of other ids.
    EXPECT_FALSE(requests.last().body.contains(upper(jobId).toLatin1()));
    EXPECT_FALSE(requests.last().body.contains(upper(jobId).toLower().toLatin1()));
}

// --- Delivery ----------------------------------------------------------------------------------

TEST_F(TelemetryTest, TheFirstFlushComesTwoSecondsAfterAnEvent)
{
    on();
    telemetry->recordFailure(serverFailure());
    ASSERT_EQ(untilNextFlush(), Clock::Duration(2s));
    // One millisecond short of the delay. Posted events are served before the check, so an upload
    // that had been started too early would be noticed.
    clock->advance(1999ms);
    ASSERT_TRUE(servePostedEvents());
    EXPECT_EQ(service.requestCount(), 0);
    EXPECT_TRUE(telemetry->hasPendingFlush());

    // A later event does not move the pending flush.
    telemetry->recordFailure(serverFailure(1));
    // A single sleeper shows that the second event shares the flush already set. That flush runs 1
    // ms later and takes both events, although the second has hardly waited at all.
    EXPECT_EQ(clock->pendingSleepers(), 1);
    runPendingFlush();
    EXPECT_EQ(eventIDs(batch(0)).size(), 2);
    EXPECT_TRUE(telemetry->events().isEmpty());
    EXPECT_FALSE(telemetry->hasPendingFlush());
}

TEST_F(TelemetryTest, TwentyFiveEventsGoOutAsTwentyThenFiveTwoSecondsLater)
{
    on();
    for (int i = 0; i < 25; ++i) {
        telemetry->recordFailure(serverFailure(i));
    }
    // The ids are noted before the flush takes events away, so both batches can be compared with
    // the original order: positions 0 to 19, then 20 to 24.
    const QStringList queued = idsOf(telemetry->events());
    runPendingFlush();
    EXPECT_EQ(eventIDs(batch(0)), queued.mid(0, 20));
    EXPECT_EQ(telemetry->events().size(), 5);

    // The rest is not sent at once. Its flush is set when the first answer has been handled and
    // waits the full delay again.
    EXPECT_EQ(untilNextFlush(), Clock::Duration(2s));
    runPendingFlush();
    EXPECT_EQ(eventIDs(batch(1)), queued.mid(20));
    EXPECT_TRUE(telemetry->events().isEmpty());
    EXPECT_FALSE(untilNextFlush().has_value());
}

TEST_F(TelemetryTest, AFailedUploadIsResentOnceAfterFifteenSecondsThenDropped)
{
    service.on("POST", eventsPath, Reply::json("{}", 503));
    on();
    // Exactly one full batch. When it is retried there is no room left in it, so the event
    // recorded during the wait cannot join.
    for (int i = 0; i < 20; ++i) {
        telemetry->recordFailure(serverFailure(i));
    }
    const QStringList queued = idsOf(telemetry->events());
    runPendingFlush();
    // The failed events return with their ids and in their old order, and the attempt count is now
    // what separates them from new ones.
    ASSERT_EQ(idsOf(telemetry->events()), queued);
    for (const Event& event : telemetry->events()) {
        EXPECT_EQ(event.attempts, 1);
    }

    // A new event during the wait waits too.
    ASSERT_EQ(untilNextFlush(), Clock::Duration(15s));
    // The wait of 15 seconds is divided into 5 s, 9.999 s and the last millisecond, which
    // runPendingFlush covers. At 14.999 s the service must still have seen only the first upload.
    clock->advance(5s);
    telemetry->recordFailure(serverFailure(99));
    EXPECT_EQ(clock->pendingSleepers(), 1);
    clock->advance(9999ms);
    ASSERT_TRUE(servePostedEvents());
    EXPECT_EQ(service.requestCount(), 1);

    runPendingFlush();
    EXPECT_EQ(service.requestCount(), 2);
    EXPECT_EQ(eventIDs(batch(1)), queued);
    // Compares the ids as they were sent, not just those in the queue: the service gets the same
    // event id both times.
    EXPECT_EQ(batch(1).value(QStringLiteral("events")).toArray().first().toObject().value(QStringLiteral("event_id")),
              batch(0).value(QStringLiteral("events")).toArray().first().toObject().value(QStringLiteral("event_id")));

    // Failed twice: dropped; only the event queued meanwhile is left, and it goes 15 s later.
    ASSERT_EQ(telemetry->events().size(), 1);
    EXPECT_EQ(telemetry->events().first().route, QStringLiteral("/route-99"));
    EXPECT_EQ(telemetry->events().first().attempts, 0);
    // The pause follows from the failed upload and not from the event, so an event with no attempt
    // of its own still waits 15 seconds and not 2.
    EXPECT_EQ(untilNextFlush(), Clock::Duration(15s));
}

struct AnswerCase
{
    int status;
    bool retried;
};

class UploadAnswerTest : public TelemetryTest, public ::testing::WithParamInterface<AnswerCase>
{
};

// An event leaves the queue on success and equally on an answer that repeating the upload would
// not change. It stays, with a flush 15 seconds away, for 429 and from 500 up to 599.
TEST_P(UploadAnswerTest, OnlyRateLimitsAndServerErrorsAreRetried)
{
    service.on("POST", eventsPath, Reply::json("{\"error\":\"x\"}", GetParam().status));
    on();
    telemetry->recordFailure(serverFailure());
    runPendingFlush();
    EXPECT_EQ(telemetry->events().size(), GetParam().retried ? 1 : 0);
    EXPECT_EQ(untilNextFlush(), GetParam().retried ? std::optional<Clock::Duration>(15s) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Statuses, UploadAnswerTest,
                         ::testing::Values(AnswerCase{200, false}, AnswerCase{204, false}, AnswerCase{400, false},
                                           AnswerCase{401, false}, AnswerCase{413, false}, AnswerCase{429, true},
                                           AnswerCase{500, true}, AnswerCase{503, true}, AnswerCase{599, true}));

TEST_F(TelemetryTest, ATransportFailureIsRetried)
{
    // The connection closes without an answer, so there is no status to judge, and the upload
    // counts as a failed attempt just as a 503 does.
    service.on("POST", eventsPath, Reply::withEnding(Reply::Ending::CloseWithoutReply));
    on();
    telemetry->recordFailure(serverFailure());
    runPendingFlush();
    ASSERT_EQ(telemetry->events().size(), 1);
    EXPECT_EQ(telemetry->events().first().attempts, 1);
    EXPECT_EQ(untilNextFlush(), Clock::Duration(15s));
}

TEST_F(TelemetryTest, AfterAFailureTheRetriedEventsComeFirstAndTheNewestAreCut)
{
    Reply slow = Reply::json("{}", 503);
    // Real time in which the batch stays in flight, long enough to record 60 more events before
    // the answer comes.
    slow.delay = 300ms;
    service.on("POST", eventsPath, slow);
    on();
    for (int i = 0; i < 20; ++i) {
        telemetry->recordFailure(serverFailure(i));
    }
    const QStringList retried = idsOf(telemetry->events());
    clock->advance(2s);
    ASSERT_TRUE(service.waitForRequests(1));
    ASSERT_TRUE(telemetry->isSending());
    for (int i = 100; i < 160; ++i) {
        telemetry->recordFailure(serverFailure(i));
    }
    const QStringList meanwhile = idsOf(telemetry->events());
    ASSERT_EQ(meanwhile.size(), 60);
    EXPECT_FALSE(telemetry->hasPendingFlush()) << "no flush is scheduled while a batch is in flight";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !telemetry->isSending(); }, 5000));

    // The 20 returned events go to the front and the limit of 64 leaves room for 44 of the 60
    // recorded meanwhile. The last 16 are cut, so older events win over newer ones.
    EXPECT_EQ(idsOf(telemetry->events()), retried + meanwhile.mid(0, 44));
}

TEST_F(TelemetryTest, AnAnswerAfterAResetIsIgnored)
{
    Reply slow = Reply::json("{}", 503);
    slow.delay = 200ms;
    service.on("POST", eventsPath, slow);
    on();
    telemetry->recordFailure(serverFailure());
    clock->advance(2s);
    ASSERT_TRUE(service.waitForRequests(1));
    // Without this reset the 503 would put the event back with one attempt and set a flush after
    // 15 seconds. Neither may happen to a queue that was cleared while the batch was out.
    telemetry->reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !telemetry->isSending(); }, 5000));
    EXPECT_TRUE(telemetry->events().isEmpty());
    EXPECT_FALSE(telemetry->hasPendingFlush());

    // Switched off while in flight: forgotten as well.
    telemetry->recordFailure(serverFailure(1));
    clock->advance(2s);
    ASSERT_TRUE(service.waitForRequests(2));
    telemetry->setEnabled(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !telemetry->isSending(); }, 5000));
    EXPECT_TRUE(telemetry->events().isEmpty());
}

struct SessionCase
{
    const char* name;
    std::optional<double> secondsLeft; // none: no stored session
    bool authorized;
};

class UploadAuthorizationTest : public TelemetryTest, public ::testing::WithParamInterface<SessionCase>
{
};

TEST_P(UploadAuthorizationTest, OnlyAStoredSessionThatHasNotExpiredIsSentAlong)
{
    // Seconds left when the batch goes, 2 s after the event.
    if (GetParam().secondsLeft) {
        // The two added seconds are those that runPendingFlush lets pass before the batch goes.
        // For ExpiringNow the session is stored with 2 seconds left and has exactly 0 at the
        // upload, which already counts as expired.
        storeSession(*GetParam().secondsLeft + 2);
    }
    on();
    telemetry->recordFailure(serverFailure());
    runPendingFlush();
    ASSERT_EQ(service.requestCount(), 1);
    const FakeService::Request sent = service.requests().first();
    if (GetParam().authorized) {
        EXPECT_EQ(sent.header("Authorization"), "Bearer access-token-1");
    } else {
        EXPECT_FALSE(sent.hasHeader("Authorization"));
    }
    EXPECT_EQ(jsonOf(sent.body).value(QStringLiteral("events")).toArray().size(), 1);
    // Telemetry never refreshes a session: the upload is the only request.
    EXPECT_EQ(service.requests().last().path, eventsPath);
}

// The limit lies between 0 and 1 second left. A session that has run out does not hold the batch
// back, it merely goes without the header.
INSTANTIATE_TEST_SUITE_P(Sessions, UploadAuthorizationTest,
                         ::testing::Values(SessionCase{"None", std::nullopt, false}, SessionCase{"Expired", -1, false},
                                           SessionCase{"ExpiringNow", 0, false}, SessionCase{"OneSecondLeft", 1, true},
                                           SessionCase{"Valid", 3600, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TelemetryTest, AnUnreadableKeyringSendsTheBatchWithoutAuthorization)
{
    storeSession(3600);
    // Set after the session was saved, so a valid token exists but cannot be read. The failure to
    // read it must not cost the events, which are still delivered.
    keychain->available = false;
    on();
    telemetry->recordFailure(serverFailure());
    runPendingFlush();
    ASSERT_EQ(service.requestCount(), 1);
    EXPECT_FALSE(service.requests().first().hasHeader("Authorization"));
    EXPECT_TRUE(telemetry->events().isEmpty());
}

TEST_F(TelemetryTest, NoFlushIsScheduledWhenFlushingIsNotAutomatic)
{
    on(false);
    telemetry->recordFailure(serverFailure());
    EXPECT_FALSE(telemetry->hasPendingFlush());
    EXPECT_EQ(clock->pendingSleepers(), 0);
    // Far beyond the flush delay and the retry pause, so any timer that had been set would have
    // fired by now.
    clock->advance(1h);
    ASSERT_TRUE(servePostedEvents());
    EXPECT_EQ(service.requestCount(), 0);
    EXPECT_EQ(telemetry->events().size(), 1);
}

TEST_F(TelemetryTest, UploadsGoOnASessionOfTheirOwnWithShortTimeouts)
{
    on();
    // Compared by address: the context offers the shared transport, and telemetry must not pick it
    // up. Its own has limits of 1.5 seconds for a request and 3 seconds for the whole transfer.
    EXPECT_NE(&telemetry->session(), sharedSession.get());
    EXPECT_EQ(telemetry->session().options().requestTimeout, 1500ms);
    EXPECT_EQ(telemetry->session().options().resourceTimeout, 3000ms);
}

TEST_F(TelemetryTest, TelemetryMayGoAwayWithAFlushPendingOrABatchInFlight)
{
    Reply slow = Reply::json("{}", 503);
    slow.delay = 100ms;
    service.on("POST", eventsPath, slow);
    on();
    telemetry->recordFailure(serverFailure());
    // This is the reset of the smart pointer, which destroys the instance, and not the reset of
    // telemetry, which only clears it. The flush was 2 seconds away, so advancing by 10 would wake
    // it if it had outlived its owner.
    telemetry.reset();
    clock->advance(10s);
    ASSERT_TRUE(servePostedEvents());
    EXPECT_EQ(service.requestCount(), 0);

    // Builds a second instance with empty memory, so the same failure is queued again and can be
    // caught in flight this time.
    on();
    telemetry->recordFailure(serverFailure());
    clock->advance(2s);
    ASSERT_TRUE(service.waitForRequests(1));
    telemetry.reset();
    // The answer arrives for an instance that is gone; once the connection is closed the transfer is
    // over, and whatever its end posted has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.openConnections() == 0; }, 5000));
    ASSERT_TRUE(servePostedEvents());
    // The 503 would have set a retry for a living instance. With the owner gone, no sleeper may be
    // left on the clock.
    EXPECT_EQ(clock->pendingSleepers(), 0);
}

} // namespace
