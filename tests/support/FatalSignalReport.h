#pragma once

// Names where a test process died when it dies of a signal (an abort from a library's assertion, a
// crash): the running test, or that the tests had all ended and the process was on its way out, and
// the stack of the dying thread, written straight to stderr. ctest then shows, for a process that
// printed PASSED and still failed, which library's exit handler or which thread brought it down.
class FatalSignalReport
{
public:
    // Installs the report for SIGABRT, and for SIGSEGV, SIGBUS, SIGFPE and SIGILL unless the address
    // sanitizer reports those itself. The signal's default action follows the report, so the
    // process still ends as it would have (with its core, if any).
    static void install();
    // From here on a fatal signal is reported as coming after the last test.
    static void testsEnded();
};
