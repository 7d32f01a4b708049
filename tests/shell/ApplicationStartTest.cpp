#include "support/FakeService.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

// The program started as the desktop starts it: it makes its services and its model, reads the
// stored session and keeps running until it is told to end.
TEST(X11Application, StartsAndRunsUntilTerminated)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    FakeService service;

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUIBREL_SERVICE_URL"), service.url(QStringLiteral("/v1")).toString());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QUIBREL_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted(5000));

    // Start-up has run once the user defaults exist; a loaded machine may take a while to get there.
    const QString defaults = home.filePath(QStringLiteral("config/Quibrel/Quibrel.conf"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFile::exists(defaults) || program.state() != QProcess::Running; }, 30000));
    QTest::qWait(200);
    EXPECT_EQ(program.state(), QProcess::Running) << "exit code " << program.exitCode();

    // Its user defaults are its user's alone.
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(defaults).constData(), &info), 0) << defaults.toStdString();
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    program.terminate();
    EXPECT_TRUE(program.waitForFinished(5000));
}
