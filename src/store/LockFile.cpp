#include "store/LockFile.h"

#include "core/InputFailure.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LockFile {

int open(const QString& path)
{
    const QByteArray native = path.toLocal8Bit();
    int descriptor = -1;
    do {
        descriptor = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        throw InputFailure(QStringLiteral("INPUT_STORAGE_UNAVAILABLE"));
    }
    // A link planted at the lock's name is not followed (a dangling one would make us create a file
    // wherever it points), and only a regular file serves as a lock: flock ignores O_NONBLOCK.
    struct stat info = {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        throw InputFailure(QStringLiteral("INPUT_STORAGE_UNAVAILABLE"));
    }
    return descriptor;
}

bool lock(int descriptor)
{
    int result = -1;
    do {
        result = ::flock(descriptor, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool tryLock(int descriptor)
{
    return ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
}

void unlockAndClose(int descriptor)
{
    ::flock(descriptor, LOCK_UN);
    ::close(descriptor);
}

void close(int descriptor)
{
    ::close(descriptor);
}

} // namespace LockFile
