#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Fails a test that runs longer than its limit, by name: a thread of its own watches the clock of
// the real world (virtual time and a blocked event loop do not stop it), and when the running test
// passes its limit it writes the test's name to stderr and aborts the process. Nothing else can end
// a test that hangs, and aborting keeps the core and the stacks for a look.
class TestWatchdog final : public ::testing::EmptyTestEventListener
{
public:
    // Seconds one test may take unless QUIBREL_TEST_TIME_LIMIT names others (for slow builds, such
    // as those with sanitizers).
    static constexpr std::chrono::seconds defaultLimit{120};
    static std::chrono::milliseconds configuredLimit();

    explicit TestWatchdog(std::chrono::milliseconds limit);
    ~TestWatchdog() override;
    TestWatchdog(const TestWatchdog&) = delete;
    TestWatchdog& operator=(const TestWatchdog&) = delete;

    // GoogleTest tells the listeners of a death test's child process nothing, so the child, which
    // runs one test, is watched as a whole under that test's name.
    void watchDeathTestChild(int argc, char** argv);

    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    void watch();
    void start(std::string name);

    const std::chrono::milliseconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    // The running test, empty between tests.
    std::string m_running;
    std::chrono::steady_clock::time_point m_deadline;
    std::thread m_thread;
};
