// The program ended from outside, as a desktop session ends it at logout (SIGTERM), as Ctrl+C in a
// terminal does (SIGINT) and as a closed terminal does (SIGHUP): it quits as "Quit Quibrel" does and
// ends with status 0.
// And a start that cannot go on ends with its reason and a status of its own.
#include "ApplicationX11Fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <string>

#include <signal.h>

namespace {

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

// A service address the program cannot use ends the start before anything is sent: status 2 and the
// reason on the error output, never a crash on the way out.
TEST_F(ApplicationX11, AnUnusableServiceAddressEndsTheStartWithItsReason)
{
    QProcessEnvironment plainHttp;
    plainHttp.insert(QStringLiteral("QUIBREL_SERVICE_URL"), QStringLiteral("http://example.com/v1"));
    QProcess program;
    start(program, {}, QProcess::SeparateChannels, QStringLiteral(QUIBREL_EXECUTABLE), plainHttp);

    ASSERT_TRUE(ended(program));
    const QByteArray errors = program.readAllStandardError();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 2) << errors.toStdString();
    EXPECT_TRUE(errors.contains("quibrel: The service address \"http://example.com/v1\" uses plain http"))
        << errors.toStdString();
}

// A live session running when the desktop session ends: the program stops it (the service hears of
// it), saves its record in the account's history file, and ends with status 0.
TEST_F(ApplicationX11, SigtermDuringALiveSessionStopsAndSavesItBeforeEnding)
{
    serveLiveSessions();
    const QUuid user = QUuid::createUuid();
    QProcess program;
    startLiveStandIn(program, user);

    QByteArray errors;
    ASSERT_TRUE(standInSays(program, errors, "stand-in: line")) << errors.toStdString();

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
