#include "store/LockFile.h"

#include "core/InputFailure.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace LockFile {

int open(const QString& path)
{
    const QByteArray native = path.toLocal8Bit();
    int descriptor = -1;
    do {
        descriptor = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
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
