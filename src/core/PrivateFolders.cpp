#include "core/PrivateFolders.h"

#include "core/FileSystemError.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

bool isDirectory(const QByteArray& path)
{
    struct stat info = {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

void PrivateFolders::make(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (isDirectory(native)) {
        return;
    }
    for (qsizetype end = 1; end <= native.size(); ++end) {
        if (end < native.size() && native[end] != '/') {
            continue;
        }
        const QByteArray prefix = native.left(end);
        if (::mkdir(prefix.constData(), 0700) == 0) {
            continue;
        }
        const int error = errno;
        if (error == EEXIST && isDirectory(prefix)) {
            continue;
        }
        throw FileSystemError(QStringLiteral("create directory"), QFile::decodeName(prefix),
                              error == EEXIST ? ENOTDIR : error);
    }
}
