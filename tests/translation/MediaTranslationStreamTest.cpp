/*
 * Runs a MediaTranslationStream against a local task server and checks both ends: the frames the
 * server receives, and what the stream hands back through its callbacks. The fixture makes two
 * sound files with ffmpeg, wires the callbacks to lists, and lets a test pump the Qt event loop
 * until a condition holds. Time inside the stream comes from a test clock, so pacing polls,
 * heartbeats and timeouts move on when a test advances that clock, while the waiting helpers
 * measure real time. A test calls makeStream before start, which dereferences the stream, and
 * often waits for a known number of frames before it disturbs anything.
 */
#include "translation/MediaTranslationStream.h"

#include "BuiltWebSockets.h"
#include "FakeTaskServer.h"
#include "TranslationServiceFixture.h"
#include "audio/VideoAudioEncoder.h"
#include "support/AwaitTask.h"
#include "support/BarePcmDecode.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/PluginStand.h"
#include "support/TestCertificates.h"
#include "translation/MediaStreamSocket.h"

#include <QJsonArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtEndian>

namespace {

// Builds a service event. Without a task ID the header has no task_id key at all, which the stream
// treats differently from a foreign ID: such an event still counts as its own. The payload is
// constant, and the tests read only the header back.
QJsonObject mediaTranslationStreamTestEvent(const QString& name, const std::optional<QString>& taskID = std::nullopt)
{
    QJsonObject header{{QStringLiteral("event"), name}};
    if (taskID) {
        header.insert(QStringLiteral("task_id"), *taskID);
    }
    return {{QStringLiteral("header"), header}, {QStringLiteral("payload"), QJsonObject{{QStringLiteral("n"), 1}}}};
}

// Walks a dotted path such as "header.task_id" one key at a time. A missing key, or a step into
// something that is no object, gives an undefined value, since toObject() then returns an empty
// object. A message of the wrong shape therefore fails a comparison instead of crashing the test.
QJsonValue at(const QJsonObject& object, const QString& path)
{
    QJsonValue value = object;
    for (const QString& key : path.split(u'.')) {
        value = value.toObject().value(key);
    }
    return value;
}

struct Received
{
    QJsonObject message;
    QString taskID;
    // Where the stream was started, in milliseconds, as passed to onMessage: a start at 4.2 s
    // arrives here as 4200.
    qint64 startMilliseconds = 0;
};

class MediaTranslationStreamTest : public TranslationServiceFixture
{
protected:
    // GoogleTest calls this once per suite, and each parameterized class derived from this fixture
    // is a suite of its own, so the files are made anew for each and the static members replaced.
    // TearDownTestSuite must therefore delete the folder every time.
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        ASSERT_TRUE(folder->isValid());
        longFile = folder->filePath(QStringLiteral("forty seconds.m4a"));
        shortFile = folder->filePath(QStringLiteral("short.m4a"));
        // The lengths matter. Forty seconds is more than the stream sends ahead of a playback held
        // at 0, so the long file leaves it waiting in mid-task. The short one fits within that
        // lead, so the stream reaches finish-task without the clock or playback moving.
        for (const auto& [path, seconds] :
             {std::pair{longFile, QStringLiteral("40")}, std::pair{shortFile, QStringLiteral("2.5")}}) {
            // The tone is made at 48000 Hz while the task announces 16000 Hz, so the stream has to
            // resample as well as decode the AAC.
            ASSERT_TRUE(runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("sine=frequency=440:sample_rate=48000"), QStringLiteral("-t"),
                                   seconds, QStringLiteral("-c:a"), QStringLiteral("aac"), path}));
        }
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    // Awaits the stop while the lists still exist. Members are destroyed in reverse order, so the
    // lists go before the stream, and a callback running in between would append to a dead list.
    void TearDown() override
    {
        if (stream) {
            awaitTask(stream->stop());
        }
    }

    // A stream on the service at `base`, trusting the test authority as the shared session does, that
    // connects through `sockets` (the built WebSocket plugin unless a test says otherwise).
    MediaTranslationStream& makeStream(const QUrl& base,
                                       std::shared_ptr<WebSocketConnector> sockets = builtWebSockets())
    {
        HttpTransport::Options options;
        options.extraCertificateAuthorities = TestCertificates::shared().authority;
        stream = std::make_unique<MediaTranslationStream>(MediaTranslationStream::Dependencies{
            testServiceContext(base, std::make_shared<HttpTransport>(options), clock), authentication,
            std::move(sockets)});
        // Read afresh on each call, so a test moves the playhead just by assigning `playback`; a
        // waiting stream notices at its next poll.
        stream->position = [this] { return playback; };
        stream->onBuffered = [this](double seconds) { buffered.append(seconds); };
        stream->onMessage = [this](const QJsonObject& message, const QString& taskID, qint64 start) {
            received.append({message, taskID, start});
        };
        // Errors are kept as the text outcomeOf gives them, for instance "decoding" or "URLError",
        // so that a test can compare whole lists of them.
        stream->onFailure = [this](std::exception_ptr error) { failures.append(outcomeOf(error)); };
        return *stream;
    }

    // Starts as the fixture's own user, from English to German, at `from` seconds; the task yields
    // the file's duration in seconds. Tests that need another user call stream->start directly.
    QCoro::Task<double> start(const QString& file, double from)
    {
        return stream->start(user, QUrl::fromLocalFile(file), media, QStringLiteral("en"), QStringLiteral("de"), from,
                             std::nullopt);
    }

    // Serves events (the clock stands still) until `condition` holds; false after `limit`.
    static bool serve(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(15))
    {
        // Real time, independent of `clock`: the limit runs out even though the stream's own time
        // stands still.
        QElapsedTimer elapsed;
        elapsed.start();
        // The condition is looked at before any event is served, so one that already holds returns
        // at once. Where a count must also stay put, a test follows this with settle() and checks
        // again.
        while (!condition()) {
            if (elapsed.hasExpired(limit.count())) {
                return false;
            }
            // Comes back as soon as no event is pending instead of sleeping, so the loop keeps
            // polling the condition; the 5 ms bound a busy stretch.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    // Serves events for a while, for what must not happen.
    static void settle(std::chrono::milliseconds time = std::chrono::milliseconds(300))
    {
        // A condition that stays false makes serve run its full time; its false result is expected
        // here and dropped.
        serve([] { return false; }, time);
    }

    static inline QTemporaryDir* folder = nullptr;
    static inline QString longFile;
    static inline QString shortFile;

    // GoogleTest builds a new fixture object for each test, so each has a fresh media ID, empty
    // lists and playback at 0.
    const QUuid media = QUuid::createUuid();
    double playback = 0;
    std::unique_ptr<MediaTranslationStream> stream;
    QList<double> buffered;
    QList<Received> received;
    QStringList failures;
};

// One start position and what must follow from it: `at` and `firstBuffered` are seconds of the
// file, `position` the same start in milliseconds.
struct Opening
{
    const char* name;
    double at;
    const char* reason;
    qint64 position;
    double firstBuffered;
};

class MediaTranslationStreamOpeningTest : public MediaTranslationStreamTest,
                                          public ::testing::WithParamInterface<Opening>
{
};

// Checks the opening exchange: a register-client text, then a run-task text, both ahead of the
// first audio, and the HTTP request that carried them.
TEST_P(MediaTranslationStreamOpeningTest, RegistersThenRunsTheTask)
{
    FakeTaskServer server;
    makeStream(server.base());
    // Set up before the start, so that the lines logged while the encoder is prepared are caught
    // too.
    LogCapture log;
    const double duration = awaitTask(start(longFile, GetParam().at));
    // AAC is stored in whole frames, so the container's duration need not be exactly the 40 s
    // asked of ffmpeg.
    EXPECT_NEAR(duration, 40, 0.1);

    ASSERT_TRUE(serve([&] { return !buffered.isEmpty(); }));
    EXPECT_DOUBLE_EQ(buffered.first(), GetParam().firstBuffered);

    // The user's ID goes into the path in lower case, whereas the media and task IDs inside the
    // messages are upper case.
    EXPECT_EQ(server.requestUrl.path(), QStringLiteral("/v1/workspaces/") +
                                            user.toString(QUuid::WithoutBraces).toLower() +
                                            QStringLiteral("/skills/realtime-video-translation"));
    EXPECT_EQ(server.requestUrl.scheme(), QStringLiteral("wss"));
    EXPECT_EQ(server.request.rawHeader("Authorization"),
              "Bearer " + accessToken(user, QStringLiteral("first")).toUtf8());
    EXPECT_EQ(server.request.rawHeader("X-Client-Platform"), "macOS");
    // A UUID without braces has 36 characters: 32 hexadecimal digits and 4 hyphens. The value is
    // new to the test, so only its length can be checked.
    EXPECT_EQ(server.request.rawHeader("X-Request-ID").size(), 36);

    const QList<QJsonObject> texts = server.texts();
    // These are assertions rather than expectations because the indexing below needs two texts,
    // and needs them to be the first two frames.
    ASSERT_GE(texts.size(), 2);
    ASSERT_FALSE(server.frames[0].binary);
    ASSERT_FALSE(server.frames[1].binary);
    const QJsonObject& registration = texts[0];
    const QJsonObject& task = texts[1];
    EXPECT_EQ(at(registration, QStringLiteral("header.action")), QStringLiteral("register-client"));
    EXPECT_EQ(at(registration, QStringLiteral("header.streaming")), QStringLiteral("duplex"));
    const QString mediaText = media.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(at(registration, QStringLiteral("payload.input.media_id")), mediaText);

    EXPECT_EQ(at(task, QStringLiteral("header.action")), QStringLiteral("run-task"));
    const QString taskID = at(task, QStringLiteral("header.task_id")).toString();
    // The ID announced to the service must be the one the stream reports, since replies are
    // matched against it.
    EXPECT_EQ(taskID, stream->taskID());
    EXPECT_EQ(taskID, taskID.toUpper());
    EXPECT_EQ(taskID.size(), 36);
    EXPECT_EQ(at(task, QStringLiteral("header.streaming")), QStringLiteral("duplex"));
    EXPECT_EQ(at(task, QStringLiteral("payload.task")), QStringLiteral("video_translation"));
    EXPECT_EQ(at(task, QStringLiteral("payload.model")), QStringLiteral("gummy-realtime-v1"));
    EXPECT_EQ(at(task, QStringLiteral("payload.parameters.format")), QStringLiteral("opus"));
    EXPECT_EQ(at(task, QStringLiteral("payload.parameters.sample_rate")), 16000);
    EXPECT_EQ(at(task, QStringLiteral("payload.parameters.source_language")), QStringLiteral("en"));
    EXPECT_EQ(at(task, QStringLiteral("payload.parameters.transcription_enabled")), true);
    EXPECT_EQ(at(task, QStringLiteral("payload.parameters.translation_enabled")), true);
    EXPECT_EQ(at(task, QStringLiteral("payload.parameters.translation_target_languages")),
              QJsonArray{QStringLiteral("de")});
    // The client ID is made inside the stream, so the test can't know it; what counts is that the
    // registration and the task carry the same one.
    EXPECT_EQ(at(task, QStringLiteral("payload.input.client_id")),
              at(registration, QStringLiteral("payload.input.client_id")));
    EXPECT_EQ(at(task, QStringLiteral("payload.input.client_id")).toString().size(), 36);
    EXPECT_EQ(at(task, QStringLiteral("payload.input.media_id")), mediaText);
    EXPECT_EQ(at(task, QStringLiteral("payload.input.usage_session_id")), mediaText);
    EXPECT_EQ(at(task, QStringLiteral("payload.input.attempt_id")), taskID);
    EXPECT_EQ(at(task, QStringLiteral("payload.input.position")).toInteger(), GetParam().position);
    EXPECT_EQ(at(task, QStringLiteral("payload.input.attempt_reason")), QString::fromUtf8(GetParam().reason));
    // The duration is cut to whole milliseconds, not rounded: 40.0219 s would give 40021.
    EXPECT_EQ(at(task, QStringLiteral("payload.input.video_duration_ms")).toInteger(),
              static_cast<qint64>(duration * 1000));
    EXPECT_EQ(at(task, QStringLiteral("payload.input.platform")), QStringLiteral("macos"));
    EXPECT_EQ(at(task, QStringLiteral("payload.input.app_version")), QStringLiteral("1.0"));
    EXPECT_EQ(at(task, QStringLiteral("payload.input.os_version")), QSysInfo::prettyProductName());

    const QString category = QStringLiteral("com.duskmarrowfield.wrenikmacos.VideoTranslation");
    // With three audio messages out, a line logged per message would already appear more than
    // once, so the counts of 1 below show that each is logged once per task.
    ASSERT_TRUE(serve([&] { return server.binaries() >= 3; }));
    const QStringList lines = log.messages(category);
    EXPECT_EQ(lines.count(QStringLiteral("Opus encoder ready; provider=libopus; format=opus; sampleRate=16000; "
                                         "channels=1; bitrate=32000; vbr=true; frameMs=20")),
              1);
    EXPECT_EQ(lines.count(QStringLiteral("First Opus audio queued; provider=libopus; format=opus; serverAck=false")),
              1);
}

// The start position decides the attempt's reason: 0 is "initial", 12.5 is "seek" with position
// 12500. The first audio message covers one second, so the first buffered value is the start plus
// one, here 1.0 and 13.5.
INSTANTIATE_TEST_SUITE_P(Positions, MediaTranslationStreamOpeningTest,
                         ::testing::Values(Opening{"fromTheStart", 0, "initial", 0, 1.0},
                                           Opening{"afterASeek", 12.5, "seek", 12500, 13.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// With playback held at 0 the stream sends until it is 30 s ahead (31 one-second messages), then
// looks again every 150 ms, and goes on as playback moves.
TEST_F(MediaTranslationStreamTest, SendsAtMostThirtySecondsAheadOfPlayback)
{
    FakeTaskServer server;
    makeStream(server.base());
    awaitTask(start(longFile, 0));
    // The counts fit a rule of sending while the lead is at most 30 s: after 30 messages the lead
    // is exactly 30, so one more goes out, and at 31 the stream waits.
    ASSERT_TRUE(serve([&] { return server.binaries() == 31; }));
    settle();
    EXPECT_EQ(server.binaries(), 31);
    ASSERT_EQ(buffered.size(), 31);
    EXPECT_EQ(buffered.last(), 31.0);
    for (int look = 0; look < 3; ++look) {
        // The poll has to be the next thing due on the clock, one full interval from now. Checking
        // it in each round shows that the stream sets a new wait after every look that found
        // nothing to send.
        ASSERT_EQ(clock->nextDeadline(), clock->continuous() + MediaTranslationStream::pacingPoll);
        clock->advance(MediaTranslationStream::pacingPoll);
        settle(std::chrono::milliseconds(50));
        EXPECT_EQ(server.binaries(), 31);
    }

    // Moving playback alone wakes nothing; the stream sees it when the clock reaches the next
    // poll. The lead is then 31 - 5 = 26 s, and five more messages bring it back to 31.
    playback = 5;
    clock->advance(MediaTranslationStream::pacingPoll);
    ASSERT_TRUE(serve([&] { return server.binaries() == 36; }));
    settle();
    EXPECT_EQ(server.binaries(), 36);
    EXPECT_EQ(buffered.last(), 36.0);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u", ").toStdString();
}

// At the end of the file the encoder's last frames go out, then finish-task; a receiver that skips
// and drops as the frames say gets exactly the file's audio, and onBuffered stops at the duration.
TEST_F(MediaTranslationStreamTest, FinishesTheTaskAtTheEndOfTheFile)
{
    FakeTaskServer server;
    makeStream(server.base());
    const double duration = awaitTask(start(shortFile, 0));
    // Three texts are the registration, run-task and finish-task. Requiring the last frame to be a
    // text as well shows that no audio follows the finish.
    ASSERT_TRUE(
        serve([&] { return !server.frames.isEmpty() && !server.frames.last().binary && server.texts().size() == 3; }));
    const QJsonObject finish = server.texts().last();
    EXPECT_EQ(at(finish, QStringLiteral("header.action")), QStringLiteral("finish-task"));
    EXPECT_EQ(at(finish, QStringLiteral("header.task_id")), stream->taskID());
    EXPECT_EQ(at(finish, QStringLiteral("header.streaming")), QStringLiteral("duplex"));
    EXPECT_EQ(at(finish, QStringLiteral("payload.input")), QJsonObject{});

    // Every binary message lies between run-task and finish-task.
    ASSERT_GE(server.frames.size(), 4);
    EXPECT_FALSE(server.frames[1].binary);
    qint64 packets = 0;
    qint64 skipped = 0;
    qint64 dropped = 0;
    // Starts after the two opening texts and stops before the last frame, which is finish-task.
    for (qsizetype i = 2; i + 1 < server.frames.size(); ++i) {
        ASSERT_TRUE(server.frames[i].binary) << i;
        const QByteArray& data = server.frames[i].data;
        // A message is a run of packets, each with a 6-byte header of three little-endian 16-bit
        // numbers: the payload's length in bytes, the samples to skip and the samples to drop. A
        // payload of 80 bytes thus moves the offset by 86. A header is read only where six bytes
        // remain.
        for (qsizetype offset = 0; offset + 6 <= data.size();) {
            const auto* header = reinterpret_cast<const uchar*>(data.constData() + offset);
            skipped += qFromLittleEndian<quint16>(header + 2);
            dropped += qFromLittleEndian<quint16>(header + 4);
            offset += 6 + qFromLittleEndian<quint16>(header);
            ++packets;
        }
    }
    // Frames have a fixed length, so the end of the audio is padded; the drop counts tell a
    // receiver how much of that to throw away.
    EXPECT_GT(dropped, 0);
    // Counts samples on both sides; the PCM is 16-bit, hence the halving of its bytes. At 320
    // samples a frame, 126 packets hold 40320 samples; if 320 of those are skipped or dropped,
    // 40000 remain, which is 2.5 s at 16000 Hz.
    EXPECT_EQ(packets * VideoAudioEncoder::frameSamples - skipped - dropped, barePcm(shortFile, 0).size() / 2);
    ASSERT_FALSE(buffered.isEmpty());
    // Looks at the largest value, not just the last, so that no report in between may overshoot.
    // Counting the short file's final half second as a whole one would report about 3.0.
    EXPECT_LE(*std::max_element(buffered.begin(), buffered.end()), duration);
    EXPECT_NEAR(buffered.last(), duration, 0.05);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u", ").toStdString();
}

// Incoming events take three routes: a ping is answered and not passed on, an event with another
// task's ID is dropped, and one with this task's ID or none reaches onMessage.
TEST_F(MediaTranslationStreamTest, AnswersPingsAndPassesEveryOtherEventOfItsTask)
{
    FakeTaskServer server;
    makeStream(server.base());
    awaitTask(start(longFile, 4.2));
    ASSERT_TRUE(serve([&] { return server.binaries() >= 1; }));
    const QString taskID = stream->taskID();

    server.send(mediaTranslationStreamTestEvent(QStringLiteral("ping")));
    // With playback held at 0 the long file isn't sent to its end, so no finish-task can be the
    // third text; it has to be the answer to the ping.
    ASSERT_TRUE(serve([&] { return server.texts().size() == 3; }));
    EXPECT_EQ(server.texts().last(), (QJsonObject{{QStringLiteral("header"),
                                                   QJsonObject{{QStringLiteral("event"), QStringLiteral("pong")}}}}));

    // The foreign event goes first. Messages arrive in order, so if it were passed on it would
    // stand ahead of the two that are expected.
    server.send(mediaTranslationStreamTestEvent(QStringLiteral("result-generated"), QStringLiteral("ANOTHER-TASK")));
    server.send(mediaTranslationStreamTestEvent(QStringLiteral("result-generated"), taskID));
    server.send(mediaTranslationStreamTestEvent(QStringLiteral("task-started")));
    ASSERT_TRUE(serve([&] { return received.size() == 2; }));
    settle();
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(at(received[0].message, QStringLiteral("header.event")), QStringLiteral("result-generated"));
    EXPECT_EQ(at(received[1].message, QStringLiteral("header.event")), QStringLiteral("task-started"));
    for (const Received& each : received) {
        // The stream supplies its own task ID to the callback even for "task-started", which was
        // sent without one.
        EXPECT_EQ(each.taskID, taskID);
        EXPECT_EQ(each.startMilliseconds, 4200);
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u", ").toStdString();
}

// A text that is no JSON ends the receiving (reported once); the sending goes on.
TEST_F(MediaTranslationStreamTest, ANonJsonMessageIsReportedAndSendingGoesOn)
{
    FakeTaskServer server;
    makeStream(server.base());
    awaitTask(start(longFile, 0));
    // Waits until pacing has halted the sending, so that the messages counted later can only come
    // from playback moving.
    ASSERT_TRUE(serve([&] { return server.binaries() == 31; }));

    server.sendText("this is not JSON");
    ASSERT_TRUE(serve([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QStringList{QStringLiteral("decoding")});
    // A well-formed event without a task ID would normally be delivered; that it isn't shows the
    // receiving has ended for good, not just skipped one bad text.
    server.send(mediaTranslationStreamTestEvent(QStringLiteral("result-generated")));
    settle();
    EXPECT_TRUE(received.isEmpty());

    // Three seconds of playback allow three more messages, 31 + 3 = 34, and the sending adds no
    // second failure report.
    playback = 3;
    clock->advance(MediaTranslationStream::pacingPoll);
    ASSERT_TRUE(serve([&] { return server.binaries() == 34; }));
    EXPECT_EQ(failures.size(), 1);
}

TEST_F(MediaTranslationStreamTest, AfterStopNothingCallsBack)
{
    FakeTaskServer server;
    makeStream(server.base());
    awaitTask(start(longFile, 0));
    ASSERT_TRUE(serve([&] { return server.binaries() >= 2; }));
    // Counted before the stop, so a callback that runs while the stop is being awaited would also
    // show as a difference at the end.
    const int callbacks = int(buffered.size() + received.size() + failures.size());

    awaitTask(stream->stop());
    server.send(mediaTranslationStreamTestEvent(QStringLiteral("result-generated")));
    ASSERT_TRUE(serve([&] { return server.disconnected; }));
    EXPECT_EQ(server.closeCode, QWebSocketProtocol::CloseCodeGoingAway);
    // Far beyond the pacing interval and the handshake timeout, so a wait left behind by the stop
    // would come due now.
    clock->advance(std::chrono::seconds(60));
    settle();
    EXPECT_EQ(buffered.size() + received.size() + failures.size(), callbacks);
}

struct MediaTranslationStreamTestEnding
{
    const char* name;
    bool taskFinished;
    // The distinct failures in sorted order, as the test sorts what it collected before comparing.
    QStringList expected;
};

class MediaTranslationStreamEndingTest : public MediaTranslationStreamTest,
                                         public ::testing::WithParamInterface<MediaTranslationStreamTestEnding>
{
};

// The service closes the socket once it has finished the task, maybe while a heartbeat ping waits
// for its pong: after "task-finished" that is no failure; without it, it is.
TEST_P(MediaTranslationStreamEndingTest, AClosedSocketFailsOnlyAnUnfinishedTask)
{
    FakeTaskServer server;
    makeStream(server.base());
    awaitTask(start(shortFile, 0));
    // The third text is finish-task, so the whole file has been sent and only the service's side
    // of the task is open.
    ASSERT_TRUE(serve([&] { return server.texts().size() == 3; }));

    // A heartbeat whose ping is on its way when the service ends.
    clock->advance(MediaTranslationStream::heartbeatInterval);
    if (GetParam().taskFinished) {
        server.send(mediaTranslationStreamTestEvent(QStringLiteral("task-finished"), stream->taskID()));
    }
    // Drops the connection without a WebSocket closing handshake, so the stream gets no close code
    // to judge by; having seen "task-finished" or not is what decides.
    server.client->abort();
    // A lost connection can be noticed in more than one place, by the receiving and by the waiting
    // heartbeat, so the unfinished case waits for at least two reports. Their number may vary,
    // hence the removal of duplicates below.
    ASSERT_TRUE(serve([&] { return GetParam().taskFinished ? received.size() == 1 : failures.size() >= 2; }));
    settle();
    QStringList unique = failures;
    unique.removeDuplicates();
    unique.sort();
    EXPECT_EQ(unique, GetParam().expected);
    EXPECT_EQ(stream->completed(), GetParam().taskFinished);
}

// The order of the expected texts is that of a case-sensitive sort: "URLError" comes before
// "Unable" because "R" has a lower code than "n".
INSTANTIATE_TEST_SUITE_P(
    Closes, MediaTranslationStreamEndingTest,
    ::testing::Values(MediaTranslationStreamTestEnding{"afterTaskFinished", true, {}},
                      MediaTranslationStreamTestEnding{
                          "beforeTaskFinished",
                          false,
                          {QStringLiteral("URLError"),
                           QStringLiteral("Unable to connect. Check your connection and try again.")}}),
    [](const auto& info) { return std::string(info.param.name); });

// This server's certificate is made separately from the shared authority that makeStream trusts.
// TLS fails before the WebSocket request, so the error comes out of start itself and the server
// counts no connection.
TEST_F(MediaTranslationStreamTest, AnUntrustedCertificateFailsStartWithNothingSent)
{
    FakeTaskServer untrusted(TestCertificates::make());
    makeStream(untrusted.base());
    try {
        awaitTask(start(longFile, 0));
        ADD_FAILURE() << "started";
    } catch (const URLError& error) {
        EXPECT_EQ(error.code, URLError::serverCertificateUntrusted);
    }
    settle();
    EXPECT_EQ(untrusted.connections, 0);
    EXPECT_TRUE(untrusted.frames.isEmpty());
}

struct MediaTranslationStreamTestRefusal
{
    const char* name;
    const char* base; // "" for the trusted server's own address
    bool otherUser;
    // The text outcomeOf gives for the error that start ends with.
    const char* outcome;
};

class MediaTranslationStreamRefusalTest : public MediaTranslationStreamTest,
                                          public ::testing::WithParamInterface<MediaTranslationStreamTestRefusal>
{
};

TEST_P(MediaTranslationStreamRefusalTest, FailsBeforeConnecting)
{
    FakeTaskServer server;
    const QString base = QString::fromUtf8(GetParam().base);
    makeStream(base.isEmpty() ? server.base() : QUrl(base));
    const QUuid who = GetParam().otherUser ? QUuid::createUuid() : user;
    // Calls the stream directly because the fixture's start() always passes its own user.
    const QString outcome = outcomeOf(
        stream->start(who, QUrl::fromLocalFile(longFile), media, QStringLiteral("en"), QStringLiteral("de"), 0, {}));
    EXPECT_EQ(outcome, QString::fromUtf8(GetParam().outcome));
    settle();
    EXPECT_EQ(server.connections, 0);
}

// A user other than the signed-in one ends as a cancellation, while an address the stream won't
// use is a URL error. The two addresses fail for different reasons: plain HTTP to a host that
// isn't loopback, and a loopback host with a scheme that is neither http nor https.
INSTANTIATE_TEST_SUITE_P(
    Starts, MediaTranslationStreamRefusalTest,
    ::testing::Values(MediaTranslationStreamTestRefusal{"anotherUser", "", true, "cancelled"},
                      MediaTranslationStreamTestRefusal{"plainHttpElsewhere", "http://192.0.2.1/v1", false, "URLError"},
                      MediaTranslationStreamTestRefusal{"notHttp", "ftp://127.0.0.1/v1", false, "URLError"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop before the start has sent anything (it may still open the file, or already wait for the
// connection) ends it as a cancellation, with nothing sent.
TEST_F(MediaTranslationStreamTest, AStopDuringTheStartCancelsIt)
{
    FakeTaskServer server;
    makeStream(server.base());
    // A QCoro task runs at once up to its first suspension, so the start is already under way when
    // stop() is called, though nothing has awaited it yet.
    QCoro::Task<double> starting = start(longFile, 0);
    awaitTask(stream->stop());
    try {
        awaitTask(std::move(starting));
        ADD_FAILURE() << "started";
    } catch (...) {
        EXPECT_TRUE(isCancellation(std::current_exception())) << outcomeOf(std::current_exception()).toStdString();
    }
    settle();
    EXPECT_EQ(server.connections, 0);
    EXPECT_TRUE(server.frames.isEmpty());
}

// A server that takes the connection and never answers the TLS handshake: the start gives up after
// 25 s on the clock.
TEST_F(MediaTranslationStreamTest, AHandshakeThatNeverEndsTimesOut)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    makeStream(QUrl(QStringLiteral("https://127.0.0.1:%1/v1").arg(silent.serverPort())));
    QCoro::Task<double> starting = start(longFile, 0);
    ASSERT_TRUE(serve([&] { return silent.hasPendingConnections(); }));
    // Gives the stream time to set its deadline before the clock moves; one set after the advance
    // would count from the later time.
    settle();
    EXPECT_FALSE(starting.isReady());
    // Stops one millisecond short of the timeout to show that the start still waits there; the
    // last millisecond then ends it.
    clock->advance(MediaTranslationStream::handshakeTimeout - std::chrono::milliseconds(1));
    settle(std::chrono::milliseconds(100));
    EXPECT_FALSE(starting.isReady());
    clock->advance(std::chrono::milliseconds(1));
    try {
        awaitTask(std::move(starting));
        ADD_FAILURE() << "started";
    } catch (const URLError& error) {
        EXPECT_EQ(error.code, URLError::timedOut);
    }
}

// The stream loads the program's WebSocket plugin when it first connects: not when it is made, nor
// for a start that ends before connecting.
TEST_F(MediaTranslationStreamTest, LoadsTheWebSocketPluginWhenItFirstConnects)
{
    FakeTaskServer server;
    // Kept in a variable and shared with the stream, so that the test can ask the same connector
    // whether it has loaded its plugin.
    const auto sockets = builtWebSockets();
    makeStream(server.base(), sockets);
    EXPECT_FALSE(sockets->isLoaded());

    // A random user is refused before any connection is tried, which makes this a start that must
    // leave the plugin unloaded.
    EXPECT_EQ(outcomeOf(stream->start(QUuid::createUuid(), QUrl::fromLocalFile(longFile), media, QStringLiteral("en"),
                                      QStringLiteral("de"), 0, {})),
              QStringLiteral("cancelled"));
    EXPECT_FALSE(sockets->isLoaded()) << "a start refused before connecting loaded the plugin";

    awaitTask(start(longFile, 0));
    EXPECT_TRUE(sockets->isLoaded());
    EXPECT_EQ(server.connections, 1);
}

struct MediaTranslationStreamTestUnreachable
{
    const char* name;
    // What stands where the WebSocket plugin should be; none for the built plugin, connecting to a
    // service that answers the opening handshake without switching protocols.
    std::optional<PluginStand> stand;
};

class MediaTranslationStreamUnreachableTest
    : public MediaTranslationStreamTest,
      public ::testing::WithParamInterface<MediaTranslationStreamTestUnreachable>
{
};

// Without its WebSocket plugin (nothing where the program looks, or a file of another kind) a start
// fails as one whose connection the service refuses, and a warning names the plugin's file, once
// however often the stream starts.
TEST_P(MediaTranslationStreamUnreachableTest, FailsAsARefusedConnection)
{
    FakeTaskServer server;
    QTemporaryDir plugins;
    const QString fileName = QStringLiteral(QUIBREL_WEBSOCKET_PLUGIN_FILE);
    std::shared_ptr<WebSocketConnector> sockets = builtWebSockets();
    QUrl base = server.base();
    if (GetParam().stand) {
        ASSERT_TRUE(placePluginStand(plugins, fileName, *GetParam().stand));
        // Looks in the temporary folder alone, so the built plugin can't be found by another way.
        // The base stays that of a server the stream could reach, which leaves the plugin as the
        // cause of the failure.
        sockets = std::make_shared<OnDemandWebSocketConnector>(QStringList{plugins.path()}, fileName);
    } else {
        base = service.url(QStringLiteral("/v1"));
    }
    LogCapture log;
    makeStream(base, sockets);
    // Two starts on one connector, since the number of warnings over repeated attempts is checked
    // below.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            awaitTask(start(longFile, 0));
            ADD_FAILURE() << "started";
        } catch (const URLError& error) {
            EXPECT_EQ(error.code, URLError::cannotConnectToHost) << error.what();
        }
    }
    settle();
    EXPECT_EQ(server.connections, 0);
    // The error is thrown by start and must not be reported a second time through onFailure.
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u", ").toStdString();

    QStringList lines;
    for (const LogCapture::Entry& entry : log.entries()) {
        if (entry.category == u"app.quibrel.platform.websocket" && entry.type == QtWarningMsg) {
            lines.append(entry.message);
        }
    }
    // With the built plugin in place the refusal comes from the service, so there is nothing about
    // a plugin to warn of.
    if (!GetParam().stand) {
        EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
        return;
    }
    // Over both starts a missing file gives one warning and a file of another kind gives two; the
    // first must name the file in either case.
    ASSERT_EQ(lines.size(), *GetParam().stand == PluginStand::nothing ? 1 : 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().contains(fileName)) << lines.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Connections, MediaTranslationStreamUnreachableTest,
    ::testing::Values(MediaTranslationStreamTestUnreachable{"refusedByTheService", std::nullopt},
                      MediaTranslationStreamTestUnreachable{"withoutThePlugin", PluginStand::nothing},
                      MediaTranslationStreamTestUnreachable{"withAFileOfAnotherKind", PluginStand::aFileOfAnotherKind}),
    [](const auto& info) { return std::string(info.param.name); });

struct Incoming
{
    const char* name;
    // Bytes of the whole message, including the JSON around the padding.
    qsizetype size;
    bool delivered;
    // Sent in frames of 64 KiB rather than in one.
    bool fragmented = false;
};

class MediaTranslationStreamIncomingTest : public MediaTranslationStreamTest,
                                           public ::testing::WithParamInterface<Incoming>
{
};

// Messages up to 1 MiB are taken in, whole or in frames; a larger one ends the connection.
TEST_P(MediaTranslationStreamIncomingTest, CapsTheSizeOfAMessage)
{
    FakeTaskServer server;
    makeStream(server.base());
    awaitTask(start(shortFile, 0));
    // Waits for finish-task, so that the stream has no audio left to send when an oversized
    // message ends the connection.
    ASSERT_TRUE(serve([&] { return server.texts().size() == 3; }));
    const QByteArray prefix = R"({"header":{"event":"result-generated"},"payload":")";
    const QByteArray suffix = R"("})";
    // Fills the payload so that the total comes to exactly the wanted size; the text is plain
    // ASCII, so characters and bytes are the same number.
    const QByteArray message = prefix + QByteArray(GetParam().size - prefix.size() - suffix.size(), 'a') + suffix;
    ASSERT_EQ(message.size(), GetParam().size);
    if (GetParam().fragmented) {
        // One mebibyte then travels as 16 frames, and one byte more as 17. Each frame is far below
        // the limit, so the stream has to add them up to refuse the larger message.
        server.client->setOutgoingFrameSize(64 * 1024);
    }
    server.sendText(message);
    ASSERT_TRUE(serve([&] { return !received.isEmpty() || !failures.isEmpty(); }));
    EXPECT_EQ(received.size(), GetParam().delivered ? 1 : 0);
    // The clock isn't advanced, so no heartbeat comes due to add a report of its own, and exactly
    // one failure is expected.
    EXPECT_EQ(failures, GetParam().delivered ? QStringList{} : QStringList{QStringLiteral("URLError")});
}

// The sizes stand on either side of the limit, 1024 * 1024 = 1048576 bytes and one more, both
// whole and split.
INSTANTIATE_TEST_SUITE_P(Sizes, MediaTranslationStreamIncomingTest,
                         ::testing::Values(Incoming{"oneMebibyte", 1'048'576, true},
                                           Incoming{"oneByteMore", 1'048'577, false},
                                           Incoming{"oneMebibyteInFrames", 1'048'576, true, true},
                                           Incoming{"oneByteMoreInFrames", 1'048'577, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Address
{
    const char* base;
    const char* socket; // "" for none
};

// Tests a static function that needs no server, clock or sound file, so it stays off the common
// fixture and its ffmpeg run.
class MediaTranslationStreamAddressTest : public ::testing::TestWithParam<Address>
{
};

TEST_P(MediaTranslationStreamAddressTest, FollowsTheServiceAddress)
{
    // Written in upper case, while the expected addresses have it in lower case.
    const QUuid user = QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    const std::optional<QUrl> url = MediaTranslationStream::socketURL(QUrl(QString::fromUtf8(GetParam().base)), user);
    // An address that is refused gives no URL; the empty QUrl put in its place prints as "", which
    // is what the table holds for it.
    EXPECT_EQ(url.value_or(QUrl()).toString(), QString::fromUtf8(GetParam().socket));
}

// https becomes wss; http becomes ws for loopback hosts and is refused elsewhere. The host comes
// out in QUrl's normal form, so the shortened IPv4 address is written in full and the mixed-case
// name in lower case. The refused hosts lie just outside loopback, and the name with a trailing
// dot isn't taken as localhost.
INSTANTIATE_TEST_SUITE_P(
    Bases, MediaTranslationStreamAddressTest,
    ::testing::Values(
        Address{"https://api.example.com/v1",
                "wss://api.example.com/v1/workspaces/0f8fad5b-d9cb-469f-a165-70867728950e/skills/"
                "realtime-video-translation"},
        Address{"http://127.0.0.1:8080/v1",
                "ws://127.0.0.1:8080/v1/workspaces/0f8fad5b-d9cb-469f-a165-70867728950e/skills/"
                "realtime-video-translation"},
        Address{"http://api.example.com/v1", ""}, Address{"ftp://127.0.0.1/v1", ""},
        // Every loopback address, in whatever form the base gives it, and nothing else.
        Address{"http://127.1:8080/v1", "ws://127.0.0.1:8080/v1/workspaces/0f8fad5b-d9cb-469f-a165-70867728950e/skills/"
                                        "realtime-video-translation"},
        Address{"http://[::1]:8080/v1", "ws://[::1]:8080/v1/workspaces/0f8fad5b-d9cb-469f-a165-70867728950e/skills/"
                                        "realtime-video-translation"},
        Address{"http://[::ffff:127.0.0.1]/v1",
                "ws://[::ffff:127.0.0.1]/v1/workspaces/0f8fad5b-d9cb-469f-a165-70867728950e/skills/"
                "realtime-video-translation"},
        Address{"http://LocalHost/v1", "ws://localhost/v1/workspaces/0f8fad5b-d9cb-469f-a165-70867728950e/skills/"
                                       "realtime-video-translation"},
        Address{"http://128.0.0.1/v1", ""}, Address{"http://[::2]/v1", ""}, Address{"http://[::ffff:128.0.0.1]/v1", ""},
        Address{"http://localhost./v1", ""}));

} // namespace
