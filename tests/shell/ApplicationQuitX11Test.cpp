// The program ended from outside, as a desktop session ends it at logout (SIGTERM), as Ctrl+C in a
// terminal does (SIGINT) and as a closed terminal does (SIGHUP): it quits as "Quit Quibrel" does and
// ends with status 0.
#include "ApplicationX11Fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <csignal>
#include <string>

#include <signal.h>

namespace {

FakeService::Reply json(const QJsonObject& object)
{
    return FakeService::Reply::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class ApplicationSignalX11 : public ApplicationX11, public ::testing::WithParamInterface<int>
{
};

TEST_P(ApplicationSignalX11, ATerminateSignalQuitsWithStatusZero)
{
    QProcess program;
    start(program);
    ASSERT_TRUE(QTest::qWaitFor([] { return windowShown(QStringLiteral("Quibrel")); }, 20000));

    ASSERT_EQ(::kill(pid_t(program.processId()), GetParam()), 0);
    ASSERT_TRUE(ended(program)) << "the program did not end after " << sigabbrev_np(GetParam());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
    EXPECT_EQ(program.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, ApplicationSignalX11, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// A live session running when the desktop session ends: the program stops it (the service hears of
// it), saves its record in the account's history file, and ends with status 0.
TEST_F(ApplicationX11, SigtermDuringALiveSessionStopsAndSavesItBeforeEnding)
{
    service.on("GET", QStringLiteral("/v1/token/agora"),
               json(QJsonObject{{QStringLiteral("data"), QJsonObject{
                                                             {QStringLiteral("rtc_token"), QStringLiteral("rtc-1")},
                                                             {QStringLiteral("rtm_token"), QStringLiteral("rtm-1")},
                                                             {QStringLiteral("channel_name"), QStringLiteral("c-9")},
                                                             {QStringLiteral("uid"), 42},
                                                             {QStringLiteral("app_id"), QString(32, u'a')},
                                                         }}}));
    service.on(
        "POST", QStringLiteral("/v1/translation/start"),
        json(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("task_id"), QStringLiteral("t-9")},
                                                              {QStringLiteral("expiration_in_seconds"), 3600}}}}));
    service.on("POST", QStringLiteral("/v1/translation/stop"),
               json(QJsonObject{{QStringLiteral("data"), QJsonObject{}}}));

    const QUuid user = QUuid::createUuid();
    QProcessEnvironment added;
    added.insert(QStringLiteral("QUIBREL_STAND_IN_USER"), user.toString(QUuid::WithoutBraces));
    // The program's runtime folder is its own; the session's sound server, which the microphone
    // session records from, stays where the session's runtime folder has its socket.
    if (!qEnvironmentVariableIsSet("PULSE_SERVER")) {
        added.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + qEnvironmentVariable("XDG_RUNTIME_DIR") +
                                                         QStringLiteral("/pulse/native"));
    }
    QProcess program;
    start(program, {}, QProcess::SeparateChannels, QStringLiteral(QUIBREL_LIVE_STAND_IN), added);

    QByteArray errors;
    const bool lineArrived = QTest::qWaitFor(
        [&] {
            errors += program.readAllStandardError();
            return errors.contains("stand-in: line") || errors.contains("stand-in: failed") ||
                   program.state() == QProcess::NotRunning;
        },
        60000);
    ASSERT_TRUE(lineArrived && errors.contains("stand-in: line")) << errors.toStdString();

    program.terminate();
    // The quit waits up to its own bound for the service, then the room's page and its render process
    // end: on a loaded machine that takes well over the plain program's end.
    const bool hasEnded = ended(program, 30000);
    errors += program.readAllStandardError();
    ASSERT_TRUE(hasEnded) << "the program did not end after SIGTERM\n" << errors.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by the signal itself\n" << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();

    int stops = 0;
    for (const FakeService::Request& request : service.requests()) {
        stops += request.path == u"/v1/translation/stop" ? 1 : 0;
    }
    EXPECT_EQ(stops, 1) << "the service was not told the session ended\n" << errors.toStdString();

    QFile history(home.filePath(QStringLiteral("data/Quibrel/Translations/%1/history.json")
                                    .arg(user.toString(QUuid::WithoutBraces).toUpper())));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly)) << history.fileName().toStdString() << "\n" << errors.toStdString();
    const QJsonArray records = QJsonDocument::fromJson(history.readAll()).array();
    ASSERT_EQ(records.size(), 1);
    const QJsonObject record = records.first().toObject();
    EXPECT_EQ(record.value(u"mode"), QStringLiteral("microphone"));
    const QJsonArray lines = record.value(u"lines").toArray();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first().toObject().value(u"original"), QStringLiteral("Good evening"));
    EXPECT_EQ(lines.first().toObject().value(u"translated"), QStringLiteral("Guten Abend"));
}

} // namespace
