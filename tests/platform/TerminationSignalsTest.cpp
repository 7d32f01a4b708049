#include "platform/linux/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

#include <unistd.h>

namespace {

class TerminationSignalsTest : public ::testing::TestWithParam<int>
{
};

// A signal that would end the process by default only asks, on the event loop, and may come again.
TEST_P(TerminationSignalsTest, ASignalIsReportedOnTheEventLoopInsteadOfEndingTheProcess)
{
    const int signal = GetParam();
    TerminationSignals handler;
    QSignalSpy received(&handler, &TerminationSignals::received);

    ASSERT_EQ(::kill(::getpid(), signal), 0);
    // Reported from the event loop, never from inside the handler.
    EXPECT_TRUE(received.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 5000));
    EXPECT_EQ(received.first().first().toInt(), signal);

    ASSERT_EQ(::raise(signal), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 5000));
    EXPECT_EQ(received.last().first().toInt(), signal);
}

INSTANTIATE_TEST_SUITE_P(Handled, TerminationSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// The handlers that were there before come back when the object goes, and one object at a time
// holds them.
TEST(TerminationSignals, GivesBackThePreviousHandlersAndRefusesASecondObject)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before[TerminationSignals::handled.size()] = {};
    for (std::size_t i = 0; i < TerminationSignals::handled.size(); ++i) {
        ASSERT_EQ(::sigaction(TerminationSignals::handled[i], &ignore, &before[i]), 0);
    }
    {
        TerminationSignals handler;
        EXPECT_THROW(TerminationSignals second, std::logic_error);
        for (const int signal : TerminationSignals::handled) {
            struct sigaction now = {};
            ASSERT_EQ(::sigaction(signal, nullptr, &now), 0);
            EXPECT_NE(now.sa_handler, SIG_IGN) << sigabbrev_np(signal);
        }
    }
    for (std::size_t i = 0; i < TerminationSignals::handled.size(); ++i) {
        struct sigaction now = {};
        ASSERT_EQ(::sigaction(TerminationSignals::handled[i], &before[i], &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_IGN) << sigabbrev_np(TerminationSignals::handled[i]);
    }
    // Once the first is gone, a new one may take over.
    EXPECT_NO_THROW(TerminationSignals again);
}

} // namespace
