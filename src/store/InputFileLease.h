#pragma once

#include "core/CancellationToken.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

class Clock;

// An exclusive lock on a lock file of the store, held for as long as the lease object lives: its
// destruction unlocks the descriptor and closes it. There is no other way to release it.
class InputFileLease
{
public:
    // Pause between two attempts to take the lock.
    static constexpr std::chrono::milliseconds retryInterval{50};

    // Tries the lock (created 0600 when missing) without blocking, every retryInterval on `clock`,
    // until it is granted or `timeoutSeconds` of continuous time have passed. The deadline is checked
    // before every attempt, so a timeout of 0 fails without one. Throws InputFailure
    // "INPUT_LOCK_TIMEOUT" at the deadline, "INPUT_STORAGE_UNAVAILABLE" at once when the lock file
    // cannot be opened, and CancellationError when `cancel` fires; no descriptor stays open then.
    static QCoro::Task<std::unique_ptr<InputFileLease>>
    acquire(QString lockFile, double timeoutSeconds, std::shared_ptr<Clock> clock, CancellationToken cancel = {});

    ~InputFileLease();
    InputFileLease(const InputFileLease&) = delete;
    InputFileLease& operator=(const InputFileLease&) = delete;

    // The open descriptor of the lock file on which the lock is held.
    int descriptor() const { return m_descriptor; }

private:
    explicit InputFileLease(int descriptor) : m_descriptor(descriptor) {}

    int m_descriptor;
};
