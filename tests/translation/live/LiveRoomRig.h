#pragma once

// Live sessions end to end: the real room page (WebRoomBackend on the test session's X11 display) with
// the stand-in of the vendor's SDKs loaded into it, the service played by FakeService on 127.0.0.1,
// and for application audio the real capture of the test session's sound server, into whose null
// sink `paplay` plays a tone. Everything runs on the process's real clock: the page and the sound
// server keep real time, and a virtual clock that raced ahead of them would give up on the join.

#include "core/Clock.h"
#include "core/InputCredentials.h"
#include "platform/linux/webroom/WebRoomBackend.h"
#include "platform/linux/webroom/WebRoomPage.h"
#include "service/HttpTransport.h"
#include "service/InputAuthentication.h"
#include "store/InputCredentialStore.h"
#include "support/FakeKeychain.h"
#include "support/FakeService.h"
#include "support/TestServiceContext.h"
#include "support/TestTokens.h"
#include "support/TranslationServicePaths.h"
#include "webroom/FakeSdkPage.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

namespace live {

inline const QString defaultAppId = QStringLiteral("0123456789abcdef0123456789abcdef");
inline const QString rtcToken = QStringLiteral("rtc-secret-4711");
inline const QString rtmToken = QStringLiteral("rtm-secret-0815");
inline const QString channel = QStringLiteral("room-e2e-7");

// Runs a task to its end on this thread's event loop, in real time; rethrows its exception. Fails
// the test (and returns) when it is still running after `timeout`.
template <typename T>
void finish(QCoro::Task<T> task, int timeoutMilliseconds = 30000)
{
    bool done = false;
    std::exception_ptr error;
    auto settle = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    QCoro::Task<void> settling = settle();
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, timeoutMilliseconds)) << "the task did not finish";
    if (error) {
        std::rethrow_exception(error);
    }
}

// A tone of `seconds` at 440 Hz as a 48 kHz mono 16-bit WAV file.
inline bool writeTone(const QString& path, int seconds)
{
    constexpr int rate = 48000;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(rate * seconds * 2);
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << std::uint32_t{36 + dataBytes};
    out.writeRawData("WAVEfmt ", 8);
    out << std::uint32_t{16} << std::uint16_t{1} << std::uint16_t{1} << std::uint32_t{rate} << std::uint32_t{rate * 2}
        << std::uint16_t{2} << std::uint16_t{16};
    out.writeRawData("data", 4);
    out << dataBytes;
    for (int i = 0; i < rate * seconds; ++i) {
        out << static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440 * i / double(rate)));
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

// `paplay` playing a tone into the test session's default output (its null sink) while it lives.
class PlayingTone
{
public:
    // Whether this session can play one: paplay is installed and the sound server answers.
    static bool available()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("paplay")).isEmpty()) {
            return false;
        }
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
        return pactl.waitForFinished(5000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
    }

    bool start(int seconds)
    {
        const QString path = m_folder.filePath(QStringLiteral("tone.wav"));
        if (!m_folder.isValid() || !writeTone(path, seconds)) {
            return false;
        }
        m_player.start(QStringLiteral("paplay"), {QStringLiteral("--latency-msec=20"), path});
        return m_player.waitForStarted(5000);
    }

    ~PlayingTone()
    {
        if (m_player.state() != QProcess::NotRunning) {
            m_player.kill();
            m_player.waitForFinished(5000);
        }
    }

private:
    QTemporaryDir m_folder;
    QProcess m_player;
};

// The stand-in SDK as the room page loads it instead of the vendor's.
inline WebRoomBackend::Sdk fakeSdk()
{
    return WebRoomBackend::Sdk{.scripts = {QStringLiteral(":/webroom-test/fake-sdk.js")}, .assets = {}};
}

// One room page for a whole suite (a page takes a second or two to start), a signed-in account and
// the service's three routes of a live session.
class LiveRoomRig : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { backend = std::make_shared<WebRoomBackend>(fakeSdk()); }
    static void TearDownTestSuite() { backend.reset(); }

    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb") {
            GTEST_SKIP() << "the room page runs on the test session's X11 display";
        }
        ASSERT_TRUE(
            QTest::qWaitFor([] { return evaluate(QStringLiteral("typeof fakeSdk")).toString() == u"object"; }, 30000))
            << "the room page did not load";
        evaluate(QStringLiteral("fakeSdk.reset(), true"));

        const double now = clock->now().toSecsSinceEpoch();
        store->save(InputCredentials(accessToken, QStringLiteral("refresh-e2e"), now + 86400, now + 2 * 86400, user));
        service.on("GET", TranslationServicePaths::token,
                   json(QJsonObject{{QStringLiteral("data"), QJsonObject{
                                                                 {QStringLiteral("rtc_token"), rtcToken},
                                                                 {QStringLiteral("rtm_token"), rtmToken},
                                                                 {QStringLiteral("channel_name"), channel},
                                                                 {QStringLiteral("uid"), 42},
                                                             }}}));
        service.on(
            "POST", TranslationServicePaths::start,
            json(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("task_id"), QStringLiteral("t-1")},
                                                                  {QStringLiteral("expiration_in_seconds"), 3600}}}}));
        service.on("POST", TranslationServicePaths::stop, json(QJsonObject{{QStringLiteral("data"), QJsonObject{}}}));
    }

    static FakeService::Reply json(const QJsonObject& object)
    {
        return FakeService::Reply::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }

    ServiceContext context() { return testServiceContext(service.url(QStringLiteral("/v1")), transport, clock); }

    QList<FakeService::Request> requestsTo(const QString& path) const
    {
        QList<FakeService::Request> found;
        for (const FakeService::Request& request : service.requests()) {
            if (request.path == path) {
                found.append(request);
            }
        }
        return found;
    }

    static QVariant evaluate(const QString& script) { return FakeSdkPage::evaluate(backend->page(), script); }
    static QJsonArray calls() { return FakeSdkPage::calls(backend->page()); }
    static QList<QJsonArray> callsNamed(const QString& name) { return FakeSdkPage::callsNamed(backend->page(), name); }
    static QJsonArray waitForCall(const QString& name) { return FakeSdkPage::waitForCall(backend->page(), name); }

    static QJsonArray array(const char* text) { return QJsonDocument::fromJson(text).array(); }

    // The messaging service delivering `text` on `onChannel` to the newest messaging client.
    static void emitMessage(const QString& onChannel, const QString& text)
    {
        const QJsonObject event{{QStringLiteral("channelName"), onChannel},
                                {QStringLiteral("messageType"), QStringLiteral("STRING")},
                                {QStringLiteral("message"), text}};
        evaluate(QStringLiteral("fakeSdk.emitRtm('message', %1), true")
                     .arg(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact))));
    }

    // Sound samples that have reached custom tracks in the page, and the page's clock (ms) when read.
    struct SampleCount
    {
        double samples = 0;
        double pageMilliseconds = 0;
    };
    static SampleCount sampleCount()
    {
        const QJsonArray values =
            QJsonDocument::fromJson(
                evaluate(QStringLiteral("JSON.stringify([fakeSdk.samples, performance.now()])")).toString().toUtf8())
                .array();
        return SampleCount{values.at(0).toDouble(), values.at(1).toDouble()};
    }

    // Samples a second of sound reaching the custom track, from the counts at two moments `window`
    // milliseconds of the page's clock apart, once sound has flowed for a second; none when no sound
    // arrives within 20 s. A page starved of processor time by a loaded machine takes its sound in
    // late bursts, so one window can read low (or high, as it catches up) although the rate is right:
    // up to three windows are read, until one lies within `tolerance` of `expected`, and the last one
    // read is returned. A wrong rate reads wrong in every window.
    static std::optional<double> customTrackRate(double expected, double tolerance, int windowMilliseconds = 4000)
    {
        if (!QTest::qWaitFor([] { return sampleCount().samples > 0; }, 20000)) {
            return std::nullopt;
        }
        QTest::qWait(1000);
        SampleCount first = sampleCount();
        double rate = 0;
        for (int window = 0; window < 3; ++window) {
            QTest::qWait(windowMilliseconds);
            const SampleCount last = sampleCount();
            rate = (last.samples - first.samples) * 1000 / (last.pageMilliseconds - first.pageMilliseconds);
            if (std::abs(rate - expected) <= tolerance) {
                break;
            }
            first = last;
        }
        return rate;
    }

    // No token of the session in any log message.
    void expectNoTokenIn(const QList<QString>& messages) const
    {
        for (const QString& message : messages) {
            for (const QString& secret : {rtcToken, rtmToken, accessToken}) {
                EXPECT_FALSE(message.contains(secret)) << message.toStdString();
            }
        }
    }

    static inline std::shared_ptr<WebRoomBackend> backend;

    FakeService service;
    std::shared_ptr<Clock> clock = Clock::system();
    std::shared_ptr<HttpTransport> transport = std::make_shared<HttpTransport>();
    std::shared_ptr<FakeKeychain> keychain = std::make_shared<FakeKeychain>();
    std::shared_ptr<InputCredentialStore> store = std::make_shared<InputCredentialStore>(keychain, clock);
    std::shared_ptr<InputAuthentication> authentication = std::make_shared<InputAuthentication>(context(), store);
    const QUuid user = QUuid::createUuid();
    const QString accessToken =
        unsignedJwt({{QStringLiteral("sub"), user.toString(QUuid::WithoutBraces)}, {QStringLiteral("jti"), "e2e"}});
};

} // namespace live
