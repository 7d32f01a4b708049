#include "support/FatalSignalReport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace {

std::atomic<bool> ended{false};

void write(const char* text)
{
    if (text) {
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
    }
}

extern "C" void report(int signal)
{
    write("\n*** Fatal signal ");
    write(sigabbrev_np(signal));
    if (ended.load()) {
        write(" after the last test, while the process was ending\n");
    } else if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        write(" during ");
        write(test->test_suite_name());
        write(".");
        write(test->name());
        write("\n");
    } else {
        write(" outside any test\n");
    }
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    // The default action ends the process as the signal would have.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool addressSanitizerReportsCrashes()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

} // namespace

void FatalSignalReport::install()
{
    // Resolved now, not in the handler: the first call of backtrace loads the unwinder.
    void* warmUp[1];
    backtrace(warmUp, 1);
    struct sigaction action = {};
    action.sa_handler = report;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(SIGABRT, &action, nullptr);
    if (!addressSanitizerReportsCrashes()) {
        for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
            sigaction(signal, &action, nullptr);
        }
    }
}

void FatalSignalReport::testsEnded()
{
    ended.store(true);
}
