#include "store/InputFileLease.h"

#include "core/Clock.h"
#include "core/InputFailure.h"
#include "store/LockFile.h"

#include <cmath>

namespace {

// The timeout in whole milliseconds, with nonsense (negative, NaN) meaning no time at all.
qint64 timeoutMilliseconds(double seconds)
{
    constexpr double longest = 1.0e12; // some thirty years
    if (!(seconds > 0.0)) {
        return 0;
    }
    return static_cast<qint64>(std::ceil(std::min(seconds, longest) * 1000.0));
}

} // namespace

QCoro::Task<std::unique_ptr<InputFileLease>>
InputFileLease::acquire(QString lockFile, double timeoutSeconds, std::shared_ptr<Clock> clock, CancellationToken cancel)
{
    // Measured on the continuous clock, like the pauses: a wall clock set back while we wait must
    // not stretch the wait.
    const Clock::Duration deadline =
        clock->continuous() + std::chrono::milliseconds(timeoutMilliseconds(timeoutSeconds));
    while (true) {
        if (!(clock->continuous() < deadline)) {
            throw InputFailure(QStringLiteral("INPUT_LOCK_TIMEOUT"));
        }
        cancel.throwIfCancelled();
        const int descriptor = LockFile::open(lockFile);
        if (LockFile::tryLock(descriptor)) {
            co_return std::unique_ptr<InputFileLease>(new InputFileLease(descriptor));
        }
        LockFile::close(descriptor);
        // Called first, awaited by name: GCC 12 mishandles arguments inside a co_await operand.
        auto pause = clock->sleepFor(retryInterval, cancel);
        co_await std::move(pause);
    }
}

InputFileLease::~InputFileLease()
{
    LockFile::unlockAndClose(m_descriptor);
}
