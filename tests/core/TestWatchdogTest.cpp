// The time limit of every test (tests/support/TestWatchdog.h), tried on tests that never end.
#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace {

void neverEnd()
{
    while (true) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

// Run only by the test below, in a process of its own.
TEST(TestWatchdogProbe, DISABLED_NeverEnds)
{
    neverEnd();
}

TEST(TestWatchdog, ATestThatNeverEndsIsFailedByItsNameWithinItsLimit)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUIBREL_TEST_TIME_LIMIT"), QStringLiteral("0.5"));
    // This process may be one shard of the program's tests; the probe runs its one test whatever shard
    // that test would fall in.
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    probe.setProcessEnvironment(environment);
    probe.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TestWatchdogProbe.DISABLED_NeverEnds"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(probe.waitForFinished(20000)) << "the probe was not stopped";
    EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit);
    const QByteArray errors = probe.readAllStandardError();
    EXPECT_TRUE(errors.contains("[  TIMEOUT ] TestWatchdogProbe.DISABLED_NeverEnds did not finish within 0.5 s"))
        << errors.constData();
}

// A death test's child process starts anew (threadsafe style) and reads the short limit set here;
// this process keeps the limit it started with.
TEST(TestWatchdogDeathTest, AChildProcessThatNeverEndsIsFailedByItsTestsName)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray previous = qgetenv("QUIBREL_TEST_TIME_LIMIT");
    qputenv("QUIBREL_TEST_TIME_LIMIT", "0.5");
    EXPECT_EXIT(neverEnd(), ::testing::KilledBySignal(SIGABRT),
                "TIMEOUT \\] TestWatchdogDeathTest\\.AChildProcessThatNeverEndsIsFailedByItsTestsName .*did not "
                "finish within 0\\.5 s");
    if (previous.isNull()) {
        qunsetenv("QUIBREL_TEST_TIME_LIMIT");
    } else {
        qputenv("QUIBREL_TEST_TIME_LIMIT", previous);
    }
}

} // namespace
