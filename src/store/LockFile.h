#pragma once

#include <QString>

// The lock files of the store: small files that hold no data and exist only to carry an exclusive
// flock. Every acquisition opens the file anew, so two holders in one process exclude each other
// exactly as two processes do (flock belongs to the open file description).
namespace LockFile {

// Opens the lock file read-write, creating it with mode 0600 when missing, close-on-exec. A link at
// the name is not followed, and anything but a regular file there is refused.
// Throws InputFailure "INPUT_STORAGE_UNAVAILABLE" when it cannot be opened or created.
int open(const QString& path);

// Waits for the exclusive lock; false when the request failed.
bool lock(int descriptor);
// Takes the exclusive lock only when it is free at once.
bool tryLock(int descriptor);

// Unlocks, then closes.
void unlockAndClose(int descriptor);
// Closes a descriptor that holds no lock.
void close(int descriptor);

} // namespace LockFile
