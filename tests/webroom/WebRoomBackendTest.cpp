// The real room backend: its hidden page, loaded with a stand-in of the vendor's SDKs of the same
// shape, carries the engine's and the messaging client's calls to the SDK and the SDK's events back.
#include "platform/linux/webroom/WebRoomBackend.h"
#include "platform/linux/webroom/WebRoomPage.h"

#include "support/BeforeApplication.h"
#include "support/LogCapture.h"
#include "webroom/FakeSdkPage.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace {

// Handed over during static initialisation, since Qt WebEngine needs custom URL schemes registered
// before the application object exists.
const BeforeApplication registerScheme([] { WebRoomBackend::registerUrlScheme(); });

// The expected join and RTM calls below repeat these 32 digits, so a change here must be made
// there as well.
const QString appId = QStringLiteral("0123456789abcdef0123456789abcdef");

// The script comes from the test program's own Qt resources, so no network is needed to load it.
WebRoomBackend::Sdk fakeSdk()
{
    return WebRoomBackend::Sdk{.scripts = {QStringLiteral(":/webroom-test/fake-sdk.js")}, .assets = {}};
}

// One page for the whole suite: a page takes a second or two to start.
class WebRoomTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { backend = new WebRoomBackend(fakeSdk()); }
    static void TearDownTestSuite()
    {
        // Deleted here and not by a static object's destructor, which would run only after main
        // has ended and the application is gone.
        delete backend;
        backend = nullptr;
    }

    void SetUp() override
    {
        // Skipping inside SetUp also keeps the test's body from running.
        if (QGuiApplication::platformName() != u"xcb") {
            GTEST_SKIP() << "the room page runs on the test session's X11 display";
        }
        // The page answers once it has loaded; its record starts empty for every test.
        ASSERT_TRUE(
            QTest::qWaitFor([] { return evaluate(QStringLiteral("typeof fakeSdk")).toString() == u"object"; }, 30000));
        // The trailing "true" gives the script a plain value to return, whatever reset itself
        // returns. Other scripts below end the same way.
        evaluate(QStringLiteral("fakeSdk.reset(), true"));
    }

    static QVariant evaluate(const QString& script) { return FakeSdkPage::evaluate(backend->page(), script); }
    static QJsonArray calls() { return FakeSdkPage::calls(backend->page()); }
    // Gives the first call of that name since the reset, not the latest. A test that expects a
    // second call of one name has to look through calls() itself.
    static QJsonArray waitForCall(const QString& name) { return FakeSdkPage::waitForCall(backend->page(), name); }

    // The text must be valid JSON: a typing error gives an empty array, which is also what
    // waitForCall gives when no call came.
    static QJsonArray json(const char* text) { return QJsonDocument::fromJson(text).array(); }

    // Null outside the suite's run; the helpers above use it without a check.
    static inline WebRoomBackend* backend = nullptr;
};

TEST_F(WebRoomTest, JoinReachesTheSdkWithTheRoomsSettingsAndReportsTheJoin)
{
    // Started before the engine exists, so the search for the token at the end covers everything
    // logged from its creation on.
    LogCapture logs;
    const std::shared_ptr<RtcEngine> engine = backend->createEngine(appId);
    QSignalSpy joined(engine.get(), &RtcEngine::joinedChannel);
    engine->enableAudio();
    engine->disableVideo();
    engine->setChannelProfile(RtcEngine::channelProfileLiveBroadcasting);
    engine->setClientRole(RtcEngine::clientRoleBroadcaster);
    // This mode is what the check for the level "AGGRESSIVE" below refers to.
    engine->setAINSMode(true, 1);
    RtcEngine::ChannelMediaOptions options;
    options.publishMicrophoneTrack = true;
    options.autoSubscribeAudio = true;
    // A result of 0 only says that the request was taken. Whether the join worked is known later,
    // from the signal.
    ASSERT_EQ(engine->joinChannel(QStringLiteral("secret-rtc-token"), QStringLiteral("room-7"), 42, options), 0);

    // Waiting runs the event loop, without which neither the page's answers nor the signal could
    // arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return joined.size() == 1; }, 10000));
    EXPECT_EQ(joined.at(0).at(0).value<RtcEngine*>(), engine.get());
    EXPECT_EQ(joined.at(0).at(1).toString(), u"room-7");
    EXPECT_EQ(joined.at(0).at(2).toLongLong(), 42);
    // Calls are looked up by name, so these checks do not depend on the order in which the SDK
    // received them.
    EXPECT_EQ(waitForCall(QStringLiteral("publish")), json(R"(["publish", ["microphone"]])"));
    // The mode "live" follows from the live broadcasting profile set above, as the role "host"
    // follows from the broadcaster role.
    EXPECT_EQ(waitForCall(QStringLiteral("createClient")),
              json(R"(["createClient", {"mode": "live", "codec": "vp8"}])"));
    EXPECT_EQ(waitForCall(QStringLiteral("setClientRole")), json(R"(["setClientRole", "host"])"));
    EXPECT_EQ(waitForCall(QStringLiteral("join")),
              json(R"(["join", "0123456789abcdef0123456789abcdef", "room-7", "secret-rtc-token", 42])"));
    // The SDK's microphone with echo cancellation, through the strong AI noise suppression.
    EXPECT_EQ(waitForCall(QStringLiteral("createMicrophoneAudioTrack")),
              json(R"(["createMicrophoneAudioTrack", {"AEC": true, "ANS": true, "AGC": true}])"));
    EXPECT_EQ(waitForCall(QStringLiteral("denoiser.setLevel")), json(R"(["denoiser.setLevel", "AGGRESSIVE"])"));

    // A speaker the service adds is heard; muting everyone stops it.
    evaluate(QStringLiteral("fakeSdk.emitRtc('user-published', {uid: 9}, 'audio'), true"));
    EXPECT_EQ(waitForCall(QStringLiteral("subscribe")), json(R"(["subscribe", 9, "audio"])"));
    EXPECT_EQ(waitForCall(QStringLiteral("track.play")), json(R"(["track.play", "remote"])"));
    engine->muteAllRemoteAudioStreams(true);
    EXPECT_EQ(waitForCall(QStringLiteral("track.stop")), json(R"(["track.stop", "remote"])"));

    // Muting and disabling are two different calls on the SDK's track: this one ends in setMuted,
    // the next in setEnabled.
    engine->muteLocalAudioStream(true);
    EXPECT_EQ(waitForCall(QStringLiteral("track.setMuted")), json(R"(["track.setMuted", "microphone", true])"));
    engine->enableLocalAudio(false);
    EXPECT_EQ(waitForCall(QStringLiteral("track.setEnabled")), json(R"(["track.setEnabled", "microphone", false])"));
    engine->leaveChannel();
    EXPECT_EQ(waitForCall(QStringLiteral("leave")), json(R"(["leave"])"));
    // Leaving must also close the microphone track, not just end the session.
    EXPECT_EQ(waitForCall(QStringLiteral("track.close")), json(R"(["track.close", "microphone"])"));
    engine->destroy();

    // The token did reach the SDK's join call, as checked above, but no log message may contain
    // it.
    for (const LogCapture::Entry& entry : logs.entries()) {
        EXPECT_FALSE(entry.message.contains(u"secret-rtc-token")) << entry.message.toStdString();
    }
}

TEST_F(WebRoomTest, RefusedJoinIsReportedAsTheServicesErrorCode)
{
    const std::shared_ptr<RtcEngine> engine = backend->createEngine(appId);
    QSignalSpy errors(engine.get(), &RtcEngine::errorOccurred);
    evaluate(QStringLiteral("fakeSdk.joinError = {code: 'CAN_NOT_GET_GATEWAY_SERVER', "
                            "message: 'AgoraRTCError CAN_NOT_GET_GATEWAY_SERVER: invalid token, authorized failed'}, "
                            "true"));
    // Still 0 although the join is going to fail: the refusal comes back from the page later, as a
    // signal.
    ASSERT_EQ(engine->joinChannel(QStringLiteral("t"), QStringLiteral("c"), 1, {}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.size() == 1; }, 10000));
    // The SDK names its errors with text; the engine has to turn this code and message into the
    // number 110.
    EXPECT_EQ(errors.at(0).at(1).toInt(), 110);
    engine->destroy();
}

TEST_F(WebRoomTest, ConnectionStatesReachTheEngineAsTheServicesNumbers)
{
    const std::shared_ptr<RtcEngine> engine = backend->createEngine(appId);
    QSignalSpy states(engine.get(), &RtcEngine::connectionStateChanged);
    ASSERT_EQ(engine->joinChannel(QStringLiteral("t"), QStringLiteral("c"), 0, {}), 0);
    // Waits until the join has reached the SDK, so the events below meet a client that is in use.
    waitForCall(QStringLiteral("join"));
    // The SDK's disconnecting state has no number of the service's: the disconnected state follows it.
    evaluate(QStringLiteral("fakeSdk.emitRtc('connection-state-change', 'RECONNECTING', 'CONNECTED', 'NETWORK_ERROR'),"
                            "fakeSdk.emitRtc('connection-state-change', 'DISCONNECTING', 'CONNECTED', 'LEAVE'),"
                            "fakeSdk.emitRtc('connection-state-change', 'DISCONNECTED', 'DISCONNECTING', 'UID_BANNED'),"
                            "true"));
    // Three events go in and two signals come out, because DISCONNECTING is passed over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() == 2; }, 10000));
    EXPECT_EQ(states.at(0).at(1).toInt(), RtcEngine::connectionStateReconnecting);
    // The reason is translated as well: NETWORK_ERROR arrives as 2 and, further down, UID_BANNED
    // as 3.
    EXPECT_EQ(states.at(0).at(2).toInt(), 2);
    EXPECT_EQ(states.at(1).at(1).toInt(), RtcEngine::connectionStateDisconnected);
    EXPECT_EQ(states.at(1).at(2).toInt(), 3);

    // An ended engine reports nothing more.
    engine->destroy();
    evaluate(QStringLiteral("fakeSdk.emitRtc('connection-state-change', 'DISCONNECTED', 'CONNECTED', 'LEAVE'), true"));
    // That nothing happens cannot be waited for by a condition, so a late signal gets 200 ms to
    // show up. The engine object itself still lives, held by the shared pointer, so the spy stays
    // connected.
    QTest::qWait(200);
    EXPECT_EQ(states.size(), 2);
}

TEST_F(WebRoomTest, MessagingClientLogsInSubscribesAndHandsOnMessages)
{
    const std::shared_ptr<RtmClient> client = backend->createRtmClient(appId, QStringLiteral("42"));
    QSignalSpy messages(client.get(), &RtmClient::messageReceived);
    QSignalSpy links(client.get(), &RtmClient::linkStateChanged);
    // Two levels of optional: the outer one is filled once the callback has run, the inner one
    // holds the error and is empty on success. A single level could not tell "no answer yet" from
    // "no error".
    std::optional<std::optional<RtmClient::ErrorInfo>> loggedIn;
    // The callback writes to the local variable by reference, so the test has to wait for it
    // before going on.
    client->login(QStringLiteral("secret-rtm-token"), [&](const auto& error) { loggedIn = error; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn.has_value(); }, 10000));
    EXPECT_FALSE(loggedIn->has_value());
    EXPECT_EQ(waitForCall(QStringLiteral("RTM")), json(R"(["RTM", "0123456789abcdef0123456789abcdef", "42"])"));
    EXPECT_EQ(waitForCall(QStringLiteral("login")), json(R"(["login", {"token": "secret-rtm-token"}])"));

    std::optional<std::optional<RtmClient::ErrorInfo>> subscribed;
    client->subscribe(QStringLiteral("room-7"), [&](const auto& error) { subscribed = error; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return subscribed.has_value(); }, 10000));
    EXPECT_FALSE(subscribed->has_value());
    EXPECT_EQ(waitForCall(QStringLiteral("subscribe")), json(R"(["subscribe", "room-7", null])"));

    // Sends a text message, a binary one and a change of link state in a single script.
    evaluate(QStringLiteral(
        "fakeSdk.emitRtm('message', {channelName: 'room-7', messageType: 'STRING', message: '{\"seq\":1}'}),"
        "fakeSdk.emitRtm('message', {channelName: 'room-7', messageType: 'BINARY', message: new Uint8Array([1])}),"
        "fakeSdk.emitRtm('linkState', {currentState: 'SUSPENDED', previousState: 'CONNECTED'}), true"));
    // The binary message is counted too: it is signalled like the other, only without text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 2 && links.size() == 1; }, 10000));
    EXPECT_EQ(messages.at(0).at(0).value<RtmClient*>(), client.get());
    EXPECT_EQ(messages.at(0).at(1).toString(), u"room-7");
    EXPECT_EQ(messages.at(0).at(2).value<std::optional<QString>>(), std::optional<QString>(u"{\"seq\":1}"_qs));
    // An empty optional tells a message without text from one whose text is an empty string.
    EXPECT_EQ(messages.at(1).at(2).value<std::optional<QString>>(), std::nullopt);
    EXPECT_EQ(links.at(0).at(1).toInt(), RtmClient::linkStateSuspended);

    client->logout();
    EXPECT_EQ(waitForCall(QStringLiteral("logout")), json(R"(["logout"])"));
}

TEST_F(WebRoomTest, RefusedLoginCompletesWithTheServicesErrorInformation)
{
    evaluate(QStringLiteral("fakeSdk.loginError = {errorCode: -10005, reason: 'token invalid'}, true"));
    const std::shared_ptr<RtmClient> client = backend->createRtmClient(appId, QStringLiteral("7"));
    std::optional<std::optional<RtmClient::ErrorInfo>> answer;
    client->login(QStringLiteral("t"), [&](const auto& error) { answer = error; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    // Stops the test when the login succeeded, since the checks below read the error inside.
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ((*answer)->code, -10005);
    EXPECT_EQ((*answer)->reason, u"token invalid");
}

TEST_F(WebRoomTest, FramesPushedIntoTheCustomTrackPlayAtSixteenThousandSamplesASecond)
{
    const std::shared_ptr<RtcEngine> engine = backend->createEngine(appId);
    // With the microphone off, the custom track is the only one published, as the check of the
    // publish call confirms.
    engine->enableLocalAudio(false);
    const int track = engine->createCustomAudioTrack(RtcEngine::customAudioTrackMixable, {});
    // Negative numbers mean failure, so 0 is a valid track.
    ASSERT_GE(track, 0);
    RtcEngine::ChannelMediaOptions options;
    options.publishCustomAudioTrack = true;
    options.publishCustomAudioTrackId = track;
    ASSERT_EQ(engine->joinChannel(QStringLiteral("t"), QStringLiteral("c"), 5, options), 0);
    EXPECT_EQ(waitForCall(QStringLiteral("publish")), json(R"(["publish", ["custom"]])"));

    // A 440 Hz tone in 20 ms frames from another thread, paced as the capture delivers them.
    std::atomic<bool> pushing = true;
    // Until this thread is joined the test must not return: destroying a std::thread that still
    // runs ends the whole program. The checks in between are therefore EXPECT, which goes on after
    // a failure, and not ASSERT.
    std::thread capture([&] {
        // 20 ms at 16000 samples a second are 320 samples, which at two bytes each make a frame of
        // 640 bytes.
        constexpr int samples = 320;
        QByteArray frame(samples * 2, Qt::Uninitialized);
        std::int64_t sent = 0;
        auto next = std::chrono::steady_clock::now();
        while (pushing) {
            // Asking for data() on every round detaches the array if the engine still shares the
            // previous frame, so a frame already handed over is not overwritten.
            auto* pcm = reinterpret_cast<std::int16_t*>(frame.data());
            for (int i = 0; i < samples; ++i) {
                // Counting from the samples already sent carries the wave on from frame to frame
                // without a jump. The peak of 8000 is well within 16 bits.
                pcm[i] = std::int16_t(8000 * std::sin(2 * M_PI * 440 * double(sent + i) / 16000));
            }
            // Sixteen samples make a millisecond, so the last argument is the frame's start time:
            // the third frame starts at 640 samples, or 40 ms.
            engine->pushExternalAudioFrame(frame, samples, 16000, 1, track, sent / 16);
            sent += samples;
            // The next deadline is computed from the previous deadline, not from the current time,
            // so the time spent on pushing does not add up and slow the pace.
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
        }
    });
    const auto counted = [] { return evaluate(QStringLiteral("fakeSdk.samples")).toDouble(); };
    // Once sound flows, count over two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counted() > 0; }, 5000)) << "no sound reached the track";
    // Leaves the start of playback out of the measurement.
    QTest::qWait(300);
    const double first = counted();
    const auto start = std::chrono::steady_clock::now();
    QTest::qWait(2000);
    const double last = counted();
    // Divides by the time that really passed, as the wait and the page's answer can take longer
    // than two seconds.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The thread is stopped and joined before the engine it pushes into is destroyed.
    pushing = false;
    capture.join();
    const double rate = (last - first) / seconds;
    RecordProperty("samplesPerSecond", std::to_string(rate));
    // Allows 15 percent either way, from 13600 to 18400 samples a second, as timing on a busy
    // machine is uneven.
    EXPECT_NEAR(rate, 16000, 2400) << "counted " << last - first << " samples in " << seconds << " s";
    engine->destroy();
}

TEST_F(WebRoomTest, FramesTheTrackCannotPlayAreRefused)
{
    const std::shared_ptr<RtcEngine> engine = backend->createEngine(appId);
    const int track = engine->createCustomAudioTrack(RtcEngine::customAudioTrackMixable, {});
    // 640 bytes are exactly 320 mono samples of 16 bits, so the first push is valid and each later
    // one breaks a single rule.
    const QByteArray frame(640, '\0');
    EXPECT_EQ(engine->pushExternalAudioFrame(frame, 320, 16000, 1, track, 0), 0);
    EXPECT_LT(engine->pushExternalAudioFrame(frame, 320, 48000, 1, track, 0), 0);
    // 160 samples on two channels also make 640 bytes, so the size fits and the refusal is for the
    // second channel.
    EXPECT_LT(engine->pushExternalAudioFrame(frame, 160, 16000, 2, track, 0), 0);
    // 600 bytes hold fewer than the 320 samples announced.
    EXPECT_LT(engine->pushExternalAudioFrame(frame.left(600), 320, 16000, 1, track, 0), 0);
    EXPECT_LT(engine->pushExternalAudioFrame(frame, 320, 16000, 1, track + 1, 0), 0);
    engine->destroyCustomAudioTrack(track);
    // The very frame accepted at first is refused once its track is gone.
    EXPECT_LT(engine->pushExternalAudioFrame(frame, 320, 16000, 1, track, 0), 0);
    engine->destroy();
}

TEST_F(WebRoomTest, PageNeitherNavigatesNorOpensWindows)
{
    WebRoomPage* const page = backend->page();
    QSignalSpy refused(page, &WebRoomPage::refused);
    evaluate(QStringLiteral("location.href = 'https://example.com/', true"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.size() == 1; }, 10000));
    EXPECT_EQ(refused.at(0).at(0).toUrl(), QUrl(QStringLiteral("https://example.com/")));
    // window.open gives null when no window was opened.
    EXPECT_EQ(evaluate(QStringLiteral("window.open('https://example.com/') === null")).toBool(), true);
    // Leaves time for a navigation that would only start late, before the address is checked.
    QTest::qWait(300);
    EXPECT_EQ(page->url(), WebRoomBackend::homeUrl());
    EXPECT_EQ(evaluate(QStringLiteral("typeof fakeSdk")).toString(), u"object");
}

TEST_F(WebRoomTest, PageGetsTheMicrophoneButNoOtherPermission)
{
    WebRoomPage* const page = backend->page();
    // Counts the requests the page makes, so the test also shows that both questions really
    // reached it.
    QSignalSpy requests(page, &QWebEnginePage::featurePermissionRequested);
    // The answer of a promise the page settles, as a string.
    const auto settle = [](const QString& promise) {
        // The answer is cleared first, so an earlier one cannot be read again. Success and failure
        // both end in fakeSdk.answer, a failure as the error's name, so a refusal appears as text
        // in the comparison.
        evaluate(QStringLiteral("fakeSdk.answer = null; %1.then((a) => fakeSdk.answer = String(a), "
                                "(e) => fakeSdk.answer = e.name); true")
                     .arg(promise));
        QString answer;
        (void)QTest::qWaitFor(
            [&] {
                answer = evaluate(QStringLiteral("fakeSdk.answer")).toString();
                // The cleared answer reads as an empty string, so the polling goes on until the
                // promise has settled.
                return !answer.isEmpty();
            },
            10000);
        return answer;
    };
    // Granted: the test session's virtual microphone opens (a denial would be a NotAllowedError).
    EXPECT_EQ(settle(QStringLiteral("navigator.mediaDevices.getUserMedia({audio: true})"
                                    ".then((s) => (s.getTracks().forEach((t) => t.stop()), 'granted'))")),
              u"granted");
    // A refused notification request does not fail the promise but resolves to the text "denied".
    EXPECT_EQ(settle(QStringLiteral("Notification.requestPermission()")), u"denied");
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).at(1).value<QWebEnginePage::Feature>(), QWebEnginePage::MediaAudioCapture);
    EXPECT_EQ(requests.at(1).at(1).value<QWebEnginePage::Feature>(), QWebEnginePage::Notifications);
}

// The vendor's SDKs as the program embeds them: they load into the page (no session: that needs the
// service's network), and the noise suppression finds its models where it fetches them.
TEST(WebRoomVendorSdk, LoadsIntoThePageWithItsModels)
{
    // This test has no fixture, so it makes the check for the display itself.
    if (QGuiApplication::platformName() != u"xcb") {
        GTEST_SKIP() << "the room page runs on the test session's X11 display";
    }
    // Built without arguments, unlike the other backends here, so it loads the SDKs the program
    // embeds.
    WebRoomBackend backend;
    const auto evaluate = [&backend](const QString& script) {
        // The answer may come after the wait gave up: it lands in state the callback shares, never in
        // this call's locals, which are gone by then.
        struct Answer
        {
            bool done = false;
            QVariant value;
        };
        // Captured by value, so the callback holds a share of its own and can still write after
        // this function returned.
        const auto answer = std::make_shared<Answer>();
        backend.page()->runJavaScript(script, [answer](const QVariant& value) {
            answer->value = value;
            answer->done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&answer] { return answer->done; }, 10000)) << "the page did not answer";
        return answer->value;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // typeof gives 'undefined' for a name that does not exist yet, so the question can be
            // asked while the scripts are still loading. The && reads createClient only once its
            // object is there.
            return evaluate(
                       QStringLiteral("typeof AgoraRTC === 'object' && typeof AgoraRTC.createClient === 'function' "
                                      "&& typeof AgoraRTM.RTM === 'function' "
                                      "&& typeof AIDenoiser.AIDenoiserExtension === 'function'"))
                .toBool();
        },
        30000));
    // runJavaScript does not wait for a promise, so the script leaves its result in
    // window.modelSize, which is polled below. A failed fetch stores the error's text, which ends
    // the wait as well.
    evaluate(QStringLiteral("window.modelSize = null; fetch('sdk/assets/ai_denoiser_module_simd.wasm')"
                            ".then((r) => r.arrayBuffer()).then((b) => window.modelSize = b.byteLength,"
                            " (e) => window.modelSize = String(e)); true"));
    QVariant size;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            size = evaluate(QStringLiteral("window.modelSize"));
            return !size.isNull();
        },
        10000));
    // Compared as text, so that a failed fetch shows its message here. The number is the file's
    // size in bytes and has to change when the embedded file does.
    EXPECT_EQ(size.toString(), u"3035146");
}

// A page whose SDK did not load fails every join and login at once, rather than leaving the room to
// wait for a join that never comes.
TEST(WebRoomWithoutSdk, JoinAndLoginFailAtOnce)
{
    if (QGuiApplication::platformName() != u"xcb") {
        GTEST_SKIP() << "the room page runs on the test session's X11 display";
    }
    WebRoomBackend backend(WebRoomBackend::Sdk{.scripts = {QStringLiteral(":/webroom-test/missing.js")}, .assets = {}});
    const std::shared_ptr<RtcEngine> engine = backend.createEngine(appId);
    QSignalSpy errors(engine.get(), &RtcEngine::errorOccurred);
    // Asked for without waiting for the page to load, and accepted with 0; the failure follows as
    // a signal.
    ASSERT_EQ(engine->joinChannel(QStringLiteral("t"), QStringLiteral("c"), 1, {}), 0);
    const std::shared_ptr<RtmClient> client = backend.createRtmClient(appId, QStringLiteral("1"));
    std::optional<std::optional<RtmClient::ErrorInfo>> answer;
    client->login(QStringLiteral("t"), [&](const auto& error) { answer = error; });

    // Both failures are awaited together, within a time that also covers the loading of the page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty() && answer.has_value(); }, 30000));
    EXPECT_EQ(errors.at(0).at(1).toInt(), 1);
    EXPECT_TRUE(answer->has_value());
}

struct PermissionCase
{
    // Kept as plain text and turned into a URL in the test.
    const char* origin;
    QWebEnginePage::Feature feature;
    bool granted;
};

class RoomPagePermission : public ::testing::TestWithParam<PermissionCase>
{
};

TEST_P(RoomPagePermission, OnlyAudioCaptureOfTheOwnOriginIsGranted)
{
    const PermissionCase& c = GetParam();
    // The decision is a static function of two addresses and a feature, so these cases need
    // neither a page nor a display.
    EXPECT_EQ(WebRoomPage::grants(WebRoomBackend::homeUrl(), QUrl(QString::fromLatin1(c.origin)), c.feature),
              c.granted);
}

// The own origin counts with and without a final slash, while another host under the same scheme,
// or the same host under https, is refused. Capture of sound together with video is refused as
// well, although it includes the microphone.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomPagePermission,
    ::testing::Values(PermissionCase{"quibrel-room://room", QWebEnginePage::MediaAudioCapture, true},
                      PermissionCase{"quibrel-room://room/", QWebEnginePage::MediaAudioCapture, true},
                      PermissionCase{"quibrel-room://other", QWebEnginePage::MediaAudioCapture, false},
                      PermissionCase{"https://room", QWebEnginePage::MediaAudioCapture, false},
                      PermissionCase{"quibrel-room://room", QWebEnginePage::MediaVideoCapture, false},
                      PermissionCase{"quibrel-room://room", QWebEnginePage::MediaAudioVideoCapture, false},
                      PermissionCase{"quibrel-room://room", QWebEnginePage::DesktopAudioVideoCapture, false},
                      PermissionCase{"quibrel-room://room", QWebEnginePage::Geolocation, false},
                      PermissionCase{"quibrel-room://room", QWebEnginePage::Notifications, false}));

TEST(RoomPageClient, MessagingClientTheServiceWouldNotTakeIsRefusedAtOnce)
{
    // The refusals are thrown by createRtmClient itself, so no page has to answer and the platform
    // is not checked.
    WebRoomBackend backend(fakeSdk());
    // Each call has one bad argument: an app id that is too short here, then a user id that is
    // empty, one of 65 characters, and one with a slash.
    EXPECT_THROW(backend.createRtmClient(QStringLiteral("short"), QStringLiteral("42")), RtmClientError);
    EXPECT_THROW(backend.createRtmClient(appId, QString()), RtmClientError);
    EXPECT_THROW(backend.createRtmClient(appId, QString(65, u'a')), RtmClientError);
    EXPECT_THROW(backend.createRtmClient(appId, QStringLiteral("a/b")), RtmClientError);
}

} // namespace
