/*
 * Keeps the running test's name and deadline under one mutex, while a second thread waits for a
 * change or for the deadline, whichever comes first. Starting a test sets both, ending it clears
 * the name, and either one notifies the thread so that it begins its wait afresh. If the deadline
 * wins, the thread prints the name and aborts the process.
 */
#include "support/TestWatchdog.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

std::chrono::milliseconds TestWatchdog::configuredLimit()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("QUIBREL_TEST_TIME_LIMIT").toDouble(&ok);
    // "0.5" gives 500 ms; an unset, unparsable, zero or negative value falls back to the default.
    if (ok && seconds > 0) {
        return std::chrono::milliseconds(static_cast<qint64>(seconds * 1000));
    }
    return defaultLimit;
}

TestWatchdog::TestWatchdog(std::chrono::milliseconds limit) : m_limit(limit), m_thread([this] { watch(); }) {}

TestWatchdog::~TestWatchdog()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

// Must see argv before InitGoogleTest, which removes the flags it recognises.
void TestWatchdog::watchDeathTestChild(int argc, char** argv)
{
    bool child = false;
    std::string test;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        child = child || argument.starts_with("--gtest_internal_run_death_test=");
        if (argument.starts_with("--gtest_filter=")) {
            test = argument.substr(std::string("--gtest_filter=").size()); // the child's own comes last
        }
    }
    if (child) {
        start(test + " (in its death test's child process)");
    }
}

void TestWatchdog::OnTestStart(const ::testing::TestInfo& test)
{
    start(std::string(test.test_suite_name()) + "." + test.name());
}

void TestWatchdog::start(std::string name)
{
    {
        const std::lock_guard lock(m_mutex);
        m_running = std::move(name);
        m_deadline = std::chrono::steady_clock::now() + m_limit;
    }
    m_changed.notify_all();
}

void TestWatchdog::OnTestEnd(const ::testing::TestInfo&)
{
    {
        const std::lock_guard lock(m_mutex);
        m_running.clear();
    }
    m_changed.notify_all();
}

void TestWatchdog::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_running.empty()) {
            m_changed.wait(lock);
            continue;
        }
        const std::string running = m_running;
        const auto deadline = m_deadline;
        // Compared again after a timeout because the test may have ended, or another run of the
        // same name begun, before the lock was retaken; the deadline tells such runs apart.
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && !m_stopping && m_running == running &&
            m_deadline == deadline) {
            const double seconds = std::chrono::duration<double>(m_limit).count();
            std::fprintf(stderr, "\n[  TIMEOUT ] %s did not finish within %g s; the test watchdog aborts the run\n",
                         running.c_str(), seconds);
            std::fprintf(stderr, "[  FAILED  ] %s\n", running.c_str());
            // abort() need not flush stdio, so the buffers are written out first.
            std::fflush(stderr);
            std::fflush(stdout);
            std::abort();
        }
    }
}
