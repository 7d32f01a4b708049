/*
 * Checks a downloaded update archive against its expected length and Ed25519 signature, and
 * unpacks a tar archive into a destination folder. The two steps are separate calls: extract does
 * not look at the signature, so verify has to succeed on the file first. Unpacking tests each
 * entry's path and type before creating it relative to open folder descriptors, then walks the
 * finished tree to see where its links really lead. A failure is logged with its reason and thrown
 * as an UpdateError, and what was unpacked before it stays on disk.
 */
#include "updates/UpdateArchive.h"

#include "updates/ArchiveLibrary.h"
#include "updates/SodiumLibrary.h"
#include "updates/UpdateError.h"

#include <QByteArrayList>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(updateLog, "com.duskmarrowfield.wrenikmacos.updates")

class FileDescriptor
{
public:
    // Takes ownership of the descriptor. A failed open can be passed straight in, as -1 counts as
    // holding none.
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    // Swapping leaves the old descriptor in the other object, whose destructor closes it. In
    // openFolder this closes the parent folder at the end of each step.
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// For failures of verify; the reason goes to the log, while the caller sees archiveRejected.
[[noreturn]] void reject(const char* why)
{
    qCWarning(updateLog) << "update archive rejected:" << why;
    throw UpdateError::framework(UpdateError::archiveRejected);
}

// The counterpart for extract and its helpers, seen by the caller as unpackFailed.
[[noreturn]] void refuse(const char* why)
{
    qCWarning(updateLog) << "update archive not unpacked:" << why;
    throw UpdateError::framework(UpdateError::unpackFailed);
}

// libsodium, opened by the first check. A signature that cannot be checked is never taken for a good one.
const SodiumLibrary::Functions& sodiumOrReject()
{
    try {
        return SodiumLibrary::functions();
    } catch (const SodiumLibrary::Unavailable& error) {
        reject(error.what());
    }
}

// libarchive, opened by the first unpacking.
const ArchiveLibrary::Functions& libarchiveOrRefuse()
{
    try {
        return ArchiveLibrary::functions();
    } catch (const ArchiveLibrary::Unavailable& error) {
        refuse(error.what());
    }
}

// The parts of an entry's path below the archive's root. Throws for an absolute path or a ".." part.
QByteArrayList pathParts(const char* pathname)
{
    if (!pathname || *pathname == '\0') {
        refuse("an entry without a name");
    }
    const QByteArray path(pathname);
    if (path.startsWith('/')) {
        refuse("an absolute path");
    }
    QByteArrayList parts;
    for (const QByteArray& part : path.split('/')) {
        // "1.2//bin/./x" gives 1.2, bin, x. A bare "./" gives an empty list, which extract takes
        // as the archive's root.
        if (part.isEmpty() || part == ".") {
            continue;
        }
        if (part == "..") {
            refuse("a path with a \"..\" part");
        }
        parts.append(part);
    }
    return parts;
}

// Opens the folder `parts[0..count)` below `root`, making the missing folders on the way. Never goes
// through a symbolic link: an existing part that is a link or no folder refuses the archive.
FileDescriptor openFolder(int root, const QByteArrayList& parts, qsizetype count)
{
    // A duplicate, because current closes what it holds and root must stay open for the next
    // entries.
    FileDescriptor current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    for (qsizetype i = 0; i < count; ++i) {
        // An existing name is no failure here, since entries share parent folders; the open below
        // decides whether it is a real folder.
        if (::mkdirat(current.get(), parts[i].constData(), 0755) != 0 && errno != EEXIST) {
            refuse("a folder could not be made");
        }
        // O_NOFOLLOW covers just the last part of a path, so the folders are opened one part at a
        // time.
        FileDescriptor next(
            ::openat(current.get(), parts[i].constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.isValid()) {
            refuse("a path through a link or a file");
        }
        current = std::move(next);
    }
    return current;
}

// Whether a link at `parts` (its own name last) with this target stays inside the top folder when the
// target is read as a path from the link's folder.
bool targetStaysInside(const QByteArrayList& parts, const QByteArray& target)
{
    if (target.isEmpty() || target.startsWith('/')) {
        return false;
    }
    // Depth below the top folder of the link's own folder.
    qsizetype depth = parts.size() - 2;
    // Needs at least two parts, or the depth would start below zero. For the link 1.2/lib/a the
    // depth starts at 1: "../bin/x" goes 0, 1, 2 and stays inside, while "../../x" meets its
    // second ".." at 0 and fails. This reads the text alone and does not know whether a step is
    // itself a link.
    for (const QByteArray& step : target.split('/')) {
        if (step.isEmpty() || step == ".") {
            continue;
        }
        if (step == "..") {
            if (depth == 0) {
                return false;
            }
            --depth;
        } else {
            ++depth;
        }
    }
    return true;
}

// Copies the current entry's data to fd. A size of -1 means the archive states none, and the
// file's length is then left as the blocks made it.
void writeFileData(const ArchiveLibrary::Functions& libarchive, archive* reader, int fd, la_int64_t size,
                   const std::function<void()>& onBlock)
{
    const void* block = nullptr;
    size_t length = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = libarchive.archive_read_data_block(reader, &block, &length, &offset);
        if (status == ARCHIVE_EOF) {
            break;
        }
        if (status != ARCHIVE_OK) {
            refuse("a file's data could not be read");
        }
        const auto* bytes = static_cast<const char*>(block);
        size_t written = 0;
        while (written < length) {
            // Writes at the block's own offset, so gaps between blocks become holes that read as
            // zeros. A short write goes on where it stopped: 60 of 100 bytes at offset 4096 leave
            // 40 to write at 4156.
            const ssize_t n = ::pwrite(fd, bytes + written, length - written, off_t(offset + la_int64_t(written)));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // Zero counts as a failure too, since a write without progress would repeat forever.
            if (n <= 0) {
                refuse("a file could not be written");
            }
            written += size_t(n);
        }
        onBlock();
    }
    // A sparse file may end in a hole.
    if (size >= 0 && ::ftruncate(fd, off_t(size)) != 0) {
        refuse("a file could not be written");
    }
}

// Every symbolic link under `folder` must resolve, as the system resolves it, to a place inside
// `inside`. Walks without following links.
void checkLinks(const QByteArray& folder, const QByteArray& inside)
{
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.constData()), ::closedir);
    if (!listing) {
        refuse("an unpacked folder could not be read");
    }
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        const QByteArray path = folder + '/' + name;
        struct stat status
        {
        };
        // lstat describes a link itself; stat would report its target, and a link to a folder
        // would be walked as a folder.
        if (::lstat(path.constData(), &status) != 0) {
            refuse("an unpacked entry could not be read");
        }
        if (S_ISDIR(status.st_mode)) {
            checkLinks(path, inside);
        } else if (S_ISLNK(status.st_mode)) {
            char resolved[PATH_MAX];
            // Also fails for a link whose target is missing and for links that form a loop, so
            // either one refuses the archive.
            if (!::realpath(path.constData(), resolved)) {
                refuse("a link that does not resolve");
            }
            const QByteArray target(resolved);
            // The added slash keeps /s/1.20/x from passing as inside /s/1.2. The folder given as
            // inside must already be resolved, because realpath returns resolved paths.
            if (target != inside && !target.startsWith(inside + '/')) {
                refuse("a link that leaves the update's folder");
            }
        }
    }
}

} // namespace

void UpdateArchive::verify(const QString& file, quint64 length, const QByteArray& signature,
                           const QByteArray& publicKey)
{
    const SodiumLibrary::Functions& sodium = sodiumOrReject();
    // The verify call takes bare pointers without lengths, so a shorter array would be read past
    // its end.
    if (signature.size() != signatureBytes || publicKey.size() != publicKeyBytes) {
        reject("a signature or key of the wrong size");
    }
    const FileDescriptor fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status
    {
    };
    // Type and length are read from the open descriptor, so they belong to the same file that is
    // mapped below.
    if (!fd.isValid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        reject("the archive could not be opened");
    }
    // This also keeps the mapping within the file: touching pages past a file's end raises SIGBUS.
    if (quint64(status.st_size) != length) {
        reject("the archive has the wrong length");
    }
    // mmap refuses a length of zero, so an empty file is checked against an empty message instead.
    const auto* message = reinterpret_cast<const unsigned char*>("");
    void* mapped = MAP_FAILED;
    if (length > 0) {
        mapped = ::mmap(nullptr, size_t(length), PROT_READ, MAP_PRIVATE, fd.get(), 0);
        if (mapped == MAP_FAILED) {
            reject("the archive could not be read");
        }
        message = static_cast<const unsigned char*>(mapped);
    }
    // Zero means a match. The result is kept so that the mapping is released before reject throws.
    const bool valid =
        sodium.crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()), message,
                                           length, reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
    if (mapped != MAP_FAILED) {
        ::munmap(mapped, size_t(length));
    }
    if (!valid) {
        reject("the signature does not match");
    }
}

void UpdateArchive::extract(const QString& file, const QString& destination, const QString& topFolder,
                            const std::function<void(double)>& progress)
{
    const QByteArray top = QFile::encodeName(topFolder);
    // The name is compared with the first part of each entry and appended to the destination, so
    // it must be a single plain folder name.
    if (top.isEmpty() || top.contains('/') || top == "." || top == "..") {
        refuse("an unusable top folder");
    }
    const QByteArray archivePath = QFile::encodeName(file);
    struct stat archiveStatus
    {
    };
    if (::stat(archivePath.constData(), &archiveStatus) != 0) {
        refuse("the archive could not be opened");
    }
    // At least 1, so that an empty file does not lead to a division by zero.
    const double archiveSize = std::max<double>(double(archiveStatus.st_size), 1.0);
    const FileDescriptor root(
        ::open(QFile::encodeName(destination).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root.isValid()) {
        refuse("the destination could not be opened");
    }

    const ArchiveLibrary::Functions& libarchive = libarchiveOrRefuse();
    std::unique_ptr<archive, int (*)(archive*)> reader(libarchive.archive_read_new(), libarchive.archive_read_free);
    // Accepts the compressions libarchive supports, but tar as the one archive format.
    libarchive.archive_read_support_filter_all(reader.get());
    libarchive.archive_read_support_format_tar(reader.get());
    if (libarchive.archive_read_open_filename(reader.get(), archivePath.constData(), 64 * 1024) != ARCHIVE_OK) {
        refuse("the archive could not be opened");
    }

    // Starting at -1 lets the first report through even at a share of 0. After that a report needs
    // a gain of 0.01: after 0.25, the next comes at 0.26 or more.
    double reported = -1.0;
    const auto report = [&](bool last) {
        if (!progress) {
            return;
        }
        // Filter -1 counts the bytes read from the archive file itself, before decompression,
        // which is what its size on disk can be compared with.
        const double share =
            last ? 1.0 : std::min(double(libarchive.archive_filter_bytes(reader.get(), -1)) / archiveSize, 1.0);
        if (last || share >= reported + 0.01) {
            reported = share;
            progress(share);
        }
    };
    report(false);

    bool sawTop = false;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = libarchive.archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        const QByteArrayList parts = pathParts(libarchive.archive_entry_pathname(entry));
        const mode_t type = libarchive.archive_entry_filetype(entry);
        if (parts.isEmpty()) {
            // "./": the archive's own root.
            if (type != AE_IFDIR) {
                refuse("an entry that names the root");
            }
            continue;
        }
        if (parts.first() != top) {
            refuse("an entry outside the version's folder");
        }
        sawTop = true;
        // Asked before the type, as a hard link could otherwise pass for a regular file.
        if (libarchive.archive_entry_hardlink(entry)) {
            refuse("a hard link");
        }
        if (type == AE_IFDIR) {
            // Called for its effect of making the folders; the returned descriptor closes at once.
            // The archive's folder permissions are not applied.
            openFolder(root.get(), parts, parts.size());
        } else if (type == AE_IFREG) {
            if (parts.size() < 2) {
                refuse("a file in place of the version's folder");
            }
            const FileDescriptor folder = openFolder(root.get(), parts, parts.size() - 1);
            // Drops write access for group and others and the set-user-ID bits, and keeps the
            // owner able to read and write: 0777 becomes 0755, 0444 becomes 0644. The umask may
            // clear more.
            const mode_t mode = (libarchive.archive_entry_perm(entry) & 0555) | 0600;
            // O_EXCL fails on a name that exists, even as a link, so a later entry cannot
            // overwrite or write through an earlier one.
            const FileDescriptor out(::openat(folder.get(), parts.last().constData(),
                                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (!out.isValid()) {
                refuse("a file could not be created (a second entry of one name?)");
            }
            const la_int64_t size =
                libarchive.archive_entry_size_is_set(entry) ? libarchive.archive_entry_size(entry) : -1;
            writeFileData(libarchive, reader.get(), out.get(), size, [&] { report(false); });
        } else if (type == AE_IFLNK) {
            if (parts.size() < 2) {
                refuse("a link in place of the version's folder");
            }
            const char* target = libarchive.archive_entry_symlink(entry);
            if (!target || !targetStaysInside(parts, QByteArray(target))) {
                refuse("a link that leaves the update's folder");
            }
            const FileDescriptor folder = openFolder(root.get(), parts, parts.size() - 1);
            // The target need not exist yet, so a link may come before the file it names;
            // checkLinks asks for it at the end.
            if (::symlinkat(target, folder.get(), parts.last().constData()) != 0) {
                refuse("a link could not be created (a second entry of one name?)");
            }
        } else {
            refuse("an entry that is neither a folder, a file nor a link");
        }
        report(false);
    }
    // A libarchive warning also ends the loop, and is treated like damage.
    if (status != ARCHIVE_EOF) {
        refuse("the archive is damaged");
    }
    if (!sawTop) {
        refuse("an archive without the version's folder");
    }

    // Each link passed the check of its own target; this catches targets that go through another
    // link, which only the finished tree can tell.
    const QByteArray topPath = QFile::encodeName(destination) + '/' + top;
    char resolvedTop[PATH_MAX];
    if (!::realpath(topPath.constData(), resolvedTop)) {
        refuse("the version's folder could not be read");
    }
    // Take 1.2/p/q/l pointing to "../.." and 1.2/x pointing to "p/q/l/../f". Both pass
    // targetStaysInside, yet l leads to 1.2 itself, so x ends up beside that folder.
    checkLinks(topPath, QByteArray(resolvedTop));
    // Sent after the link check, whatever share was reported before.
    report(true);
}
