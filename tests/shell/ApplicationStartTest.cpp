#include "support/FakeService.h"
#include "support/XTestPointer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The program started as the desktop starts it, against FakeService and with homes of its own.
class X11Application : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // Starts the program and waits until its start-up has run: its user defaults exist and, last of
    // the launch, its window is up.
    void start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUIBREL_SERVICE_URL"), service.url(QStringLiteral("/v1")).toString());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(QUIBREL_EXECUTABLE), {});
        ASSERT_TRUE(program.waitForStarted(5000));

        // A loaded machine may take a while to get there.
        XTestPointer desktop;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return (QFile::exists(defaultsFile()) && desktop.managesWindowOf(program.processId())) ||
                       program.state() != QProcess::Running;
            },
            30000));
        ASSERT_EQ(program.state(), QProcess::Running) << "exit code " << program.exitCode();
    }

    QString defaultsFile() const { return home.filePath(QStringLiteral("config/Quibrel/Quibrel.conf")); }

    QTemporaryDir home;
    FakeService service;
    QProcess program;
};

// The program makes its services and its model, reads the stored session and keeps running until it
// is told to end.
TEST_F(X11Application, StartsAndRunsUntilTerminated)
{
    start();

    // Its user defaults are its user's alone.
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(defaultsFile()).constData(), &info), 0) << defaultsFile().toStdString();
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    program.terminate();
    EXPECT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// What only media work or a live session needs is not loaded by starting: FFmpeg's libraries (and the
// many they bring), libvlc, Qt Multimedia and libpulse, and Qt WebEngine come with the first
// recording, file, film, system-audio capture or live room. Nor are the libraries of the network and
// of updates: libcurl comes with the first request, libarchive and libsodium with the first update.
// Nor is libatspi, which comes with the first dictation's look for the focused field, nor Qt Network
// and Qt WebSockets (with Kerberos and libproxy under them), which come with the first media stream.
TEST_F(X11Application, StartsWithoutTheMediaKitOrTheWebEngine)
{
    start();

    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mappings = maps.readAll();
    ASSERT_TRUE(mappings.contains("libQt6Core")) << "not the program's mappings";
    for (const char* library :
         {"libavutil.so",       "libavcodec.so",       "libavformat.so",    "libswresample.so", "libvlc.so",
          "libvlccore.so",      "libQt6WebEngineCore", "quibrel-webroom",   "libQt6Multimedia", "libpulse",
          "quibrel-audioinput", "libcurl.so",          "libarchive.so",     "libsodium.so",     "libatspi.so",
          "libQt6Network",      "libQt6WebSockets",    "quibrel-websocket", "libkrb5.so",       "libproxy.so"}) {
        EXPECT_FALSE(mappings.contains(library)) << library << " is mapped after start";
    }
}

} // namespace
