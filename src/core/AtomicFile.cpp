/*
 * Fills and flushes a temporary file and then renames it into place, so the target's name changes
 * over in a single step once the bytes are complete. A step that fails after the creation removes
 * the temporary before it throws.
 */
#include "core/AtomicFile.h"

#include "core/FileSystemError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void AtomicFile::write(const QByteArray& bytes, const QString& target)
{
    const QFileInfo info(target);
    // Beside the target, so that the rename that publishes it stays on one file system.
    QByteArray temporary =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    // mkostemp puts the chosen name into this buffer, which the later unlink and rename rely on.
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        throw FileSystemError::fromErrno(QStringLiteral("create temporary file for"), target);
    }
    // The error comes in as an argument because close and unlink may overwrite errno.
    const auto fail = [&](const char* operation, int error) {
        ::close(descriptor);
        ::unlink(temporary.constData());
        throw FileSystemError(QString::fromLatin1(operation), target, error);
    };
    if (::fchmod(descriptor, 0600) != 0) {
        fail("set permissions of", errno);
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than asked: after 4 of 10, the next turn starts at byte 4
        // with 6 left.
        const ssize_t n = ::write(descriptor, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("write", errno);
        }
        written += n;
    }
    if (::fsync(descriptor) != 0) {
        fail("flush", errno);
    }
    // Not through fail(), which would close the descriptor a second time.
    if (::close(descriptor) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        throw FileSystemError(QStringLiteral("close"), target, error);
    }
    if (::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        throw FileSystemError(QStringLiteral("replace"), target, error);
    }
}
