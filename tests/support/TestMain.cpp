// The main of every test executable: a QApplication (offscreen unless the test session chose a
// platform) so that event loops, timers and widgets work, then GoogleTest.
//
// ctest runs many test processes at once; each gets data, config and cache homes of its own so that
// shared-store files, settings and locks of one test never meet another's. Helper processes that a
// test starts inherit them, so they share the test's store as they must.
//
// Every test has one time limit, kept by the watchdog below in real time: a test still running when
// it runs out is named on stderr and the process aborts, so a hang shows as the test that hung, also
// when a whole executable runs many tests in one process. ctest's own time-out only catches what
// hangs outside any test (start-up, exit).
#include "core/Background.h"
#include "core/ProcessExit.h"
#include "support/BeforeApplication.h"
#include "support/FatalSignalReport.h"
#include "support/TestWatchdog.h"
#include "support/VirtualClock.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Everything of the test program's own, torn down when it returns: the tests, the application object,
// the homes.
int runTests(int argc, char** argv)
{
    QTemporaryDir homes(QDir::tempPath() + QStringLiteral("/quibrel-test-XXXXXX"));
    if (homes.isValid()) {
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            const QString path = homes.filePath(QString::fromLatin1(variable).toLower());
            QDir().mkpath(path);
            qputenv(variable, QFile::encodeName(path));
        }
    }
    FatalSignalReport::install();
    auto* watchdog = new TestWatchdog(TestWatchdog::configuredLimit());
    watchdog->watchDeathTestChild(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    BeforeApplication::runAll();
    QApplication app(argc, argv);

    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(watchdog);
    const int result = RUN_ALL_TESTS();
    FatalSignalReport::testsEnded();
    // Work a test left waiting on its virtual clock ends before the leak check at exit looks.
    VirtualClock::cancelEverySleeper();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Stopped here, not when GoogleTest's statics go: its thread must not outlive main.
    listeners.Release(watchdog);
    delete watchdog;
    // A transport's worker or pool work a test left running (a request whose test had ended, libcurl
    // still opening) ends before the exit handlers tear down the libraries it calls. Work that will
    // not end is a fault of its own: named, and the exit handlers are skipped rather than raced.
    if (!Background::finishBeforeExit(std::chrono::seconds(60))) {
        std::fprintf(stderr, "Background work was still running 60 s after the last test\n");
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Like the program, a test program leaves without the libraries' exit handlers once its own
    // teardown is done (ProcessExit says why).
    ProcessExit::leave(runTests(argc, argv));
}
