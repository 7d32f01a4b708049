/*
 * Walks one directory through a POSIX stream that the constructor opens and the destructor closes.
 * Status and removal work relative to that stream's descriptor, so they keep meaning the same
 * folder even if its path is renamed meanwhile.
 */
#include "core/DirectoryListing.h"

#include "core/FileSystemError.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct DirectoryListing::Handle
{
    DIR* listing = nullptr;
};

DirectoryListing::DirectoryListing(const QString& directory)
    : m_directory(directory), m_handle(std::make_unique<Handle>())
{
    const QByteArray native = QFile::encodeName(directory);
    m_handle->listing = ::opendir(native.constData());
    if (!m_handle->listing) {
        throw FileSystemError::fromErrno(QStringLiteral("list"), directory);
    }
}

DirectoryListing::~DirectoryListing()
{
    if (m_handle->listing) {
        ::closedir(m_handle->listing);
    }
}

std::optional<QByteArray> DirectoryListing::next()
{
    while (true) {
        // readdir returns null both at the end and on failure; only errno tells them apart, so it
        // is cleared before each call.
        errno = 0;
        const dirent* entry = ::readdir(m_handle->listing);
        if (!entry) {
            if (errno != 0) {
                throw FileSystemError::fromErrno(QStringLiteral("list"), m_directory);
            }
            return std::nullopt;
        }
        // Copied at once, because the next readdir may overwrite the entry.
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") {
            return name;
        }
    }
}

std::optional<struct stat> DirectoryListing::status(const QByteArray& name) const
{
    struct stat info = {};
    // Any failure reads as none, not just a missing entry.
    if (::fstatat(::dirfd(m_handle->listing), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return info;
}

// With flag 0 this unlinks files and links but not directories; the result is ignored.
void DirectoryListing::remove(const QByteArray& name) const
{
    ::unlinkat(::dirfd(m_handle->listing), name.constData(), 0);
}

std::chrono::nanoseconds DirectoryListing::modified(const struct stat& status)
{
    return std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec);
}
