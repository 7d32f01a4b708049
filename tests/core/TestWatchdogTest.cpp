// The time limit of every test (tests/support/TestWatchdog.h), tried on a test that never ends.

#include <QByteArray>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace {

// The child process of the death test starts anew (threadsafe style), so it reads the short limit
// set here; this process keeps the limit it started with.
TEST(TestWatchdogDeathTest, ATestThatNeverEndsIsFailedByItsNameWithinItsLimit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray previous = qgetenv("QUIBREL_TEST_TIME_LIMIT");
    qputenv("QUIBREL_TEST_TIME_LIMIT", "0.5");
    EXPECT_EXIT(
        {
            while (true) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        },
        ::testing::KilledBySignal(SIGABRT),
        "TIMEOUT \\] TestWatchdogDeathTest\\.ATestThatNeverEndsIsFailedByItsNameWithinItsLimit did not finish "
        "within 0\\.5 s");
    if (previous.isNull()) {
        qunsetenv("QUIBREL_TEST_TIME_LIMIT");
    } else {
        qputenv("QUIBREL_TEST_TIME_LIMIT", previous);
    }
}

} // namespace
