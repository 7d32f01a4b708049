#include "store/InputSharedStorage.h"

#include "core/AtomicFile.h"
#include "core/Clock.h"
#include "core/DirectoryListing.h"
#include "core/FileSystemError.h"
#include "core/InputFailure.h"
#include "core/InputProduct.h"
#include "core/InputProductAdapter.h"
#include "core/PrivateFolders.h"
#include "core/UuidText.h"
#include "store/InputCache.h"
#include "store/LockFile.h"

#include <QFile>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcCache, "app.quibrel.input.cache")

const QString productFolder = QStringLiteral("com.duskmarrowfield.wrenikmacos");
const QString storeFolder = QStringLiteral("VoiceInput-v1");

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

bool isDirectory(const QByteArray& path)
{
    struct stat info = {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const QString& path)
{
    struct stat info = {};
    return ::lstat(nativePath(path).constData(), &info) == 0;
}

bool isStaleCandidate(const QString& name)
{
    if (name.startsWith(QLatin1String("capture-")) && name.endsWith(QLatin1String(".m4a"))) {
        return true;
    }
    return name == QLatin1String("capture.json") || name == QLatin1String("delivery.json") ||
           name == QLatin1String("pending.json") || name == QLatin1String("text-pending.json");
}

// The atomic writer's temporary of a record: "." + the record's name + "." + the six characters
// mkostemp chose. Only records ending in ".json" are written that way.
bool isWriterTemporary(QByteArrayView name)
{
    constexpr qsizetype suffix = 7; // ".XXXXXX"
    if (name.size() < 1 + 5 + suffix || name.front() != '.' || name[name.size() - suffix] != '.') {
        return false;
    }
    for (qsizetype i = name.size() - suffix + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return name.first(name.size() - suffix).endsWith(".json");
}

// Removes a file, a link or a directory tree. An entry that is already gone counts as removed when
// `missingIsFine`: the other process may purge the same files at the same time.
void removeEntry(const QString& path, bool missingIsFine)
{
    std::error_code error;
    const std::filesystem::path target(nativePath(path).toStdString());
    const auto status = std::filesystem::symlink_status(target, error);
    if (error || !std::filesystem::exists(status)) {
        const int code = error ? error.value() : ENOENT;
        if (code == ENOENT && missingIsFine) {
            return;
        }
        throw FileSystemError(QStringLiteral("remove"), path, code);
    }
    std::filesystem::remove_all(target, error);
    if (error && !(missingIsFine && error.value() == ENOENT)) {
        throw FileSystemError(QStringLiteral("remove"), path, error.value());
    }
}

} // namespace

InputSharedStorage::InputSharedStorage(const QUuid& userId, const std::optional<QString>& storeRoot, const Clock& clock)
    : m_userId(userId)
{
    const QString base = storeRoot ? *storeRoot : rootDirectory();
    m_root = base + QLatin1Char('/') + UuidText::format(userId);
    PrivateFolders::make(m_root);
    // Excluding the directory from backups has no counterpart on Linux desktops.
    const QDateTime now = clock.now();
    purgeStaleFiles(now);
    removeStaleTemporaries(now);
}

QString InputSharedStorage::rootDirectory()
{
    return rootDirectory(InputProduct::current());
}

QString InputSharedStorage::rootDirectory(const std::shared_ptr<InputProductAdapter>& product)
{
    InputProduct::requireConfigured();
    // A product keeps the store where it likes; its root is used as it is.
    if (product) {
        return product->storageRoot();
    }
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty()) {
        throw FileSystemError(QStringLiteral("locate data home"), QString(), ENOENT);
    }
    const QString root = dataHome + QLatin1Char('/') + productFolder + QLatin1Char('/') + storeFolder;
    PrivateFolders::make(root);
    return root;
}

QString InputSharedStorage::appGroupIdentifier()
{
    return InputProduct::appGroupIdentifier();
}

QString InputSharedStorage::filePath(const QString& name) const
{
    return m_root + QLatin1Char('/') + name;
}

void InputSharedStorage::removeAll() const
{
    removeEntry(m_root, false);
}

void InputSharedStorage::purgeStaleFiles(const QDateTime& now) const
{
    DirectoryListing listing(m_root);
    const auto nowSinceEpoch = std::chrono::milliseconds(now.toMSecsSinceEpoch());
    const auto limit = std::chrono::duration_cast<std::chrono::nanoseconds>(staleCaptureAge);
    while (const std::optional<QByteArray> entry = listing.next()) {
        const QString name = QFile::decodeName(*entry);
        if (!isStaleCandidate(name)) {
            continue;
        }
        errno = 0;
        const std::optional<struct stat> info = listing.status(*entry);
        if (!info) {
            if (errno == ENOENT) {
                continue; // purged meanwhile by the other process
            }
            throw FileSystemError::fromErrno(QStringLiteral("read date of"), filePath(name));
        }
        if (nowSinceEpoch - DirectoryListing::modified(*info) > limit) {
            removeEntry(filePath(name), true);
        }
    }
}

void InputSharedStorage::removeStaleTemporaries(const QDateTime& now) const
{
    std::optional<DirectoryListing> listing;
    try {
        listing.emplace(m_root);
    } catch (const FileSystemError&) {
        return; // clean-up only: the next opening tries again
    }
    const auto nowSinceEpoch = std::chrono::milliseconds(now.toMSecsSinceEpoch());
    const auto limit = std::chrono::duration_cast<std::chrono::nanoseconds>(staleTemporaryAge);
    // Temporaries of the cache's two files younger than the limit: only a writer holding "cache.lock"
    // makes them, so while we hold it they are leftovers of a writer that died.
    QList<QByteArray> guarded;
    try {
        while (const std::optional<QByteArray> entry = listing->next()) {
            const QByteArray& name = *entry;
            if (!isWriterTemporary(name)) {
                continue;
            }
            const std::optional<struct stat> info = listing->status(name);
            if (!info || !S_ISREG(info->st_mode)) {
                continue;
            }
            if (nowSinceEpoch - DirectoryListing::modified(*info) > limit) {
                listing->remove(name);
            } else if (name.startsWith('.' + nativePath(InputCache::fileName) + '.') ||
                       name.startsWith('.' + nativePath(InputCache::preferencesFileName) + '.')) {
                guarded.append(name);
            }
        }
    } catch (const FileSystemError&) {
        // A listing cut short: what it did not reach waits for a later opening.
    }
    if (guarded.isEmpty()) {
        return;
    }
    try {
        const int descriptor = LockFile::open(filePath(InputCache::lockFileName));
        if (LockFile::tryLock(descriptor)) {
            for (const QByteArray& name : std::as_const(guarded)) {
                listing->remove(name);
            }
            LockFile::unlockAndClose(descriptor);
        } else {
            LockFile::close(descriptor); // a writer is at work: its file is no leftover
        }
    } catch (const InputFailure&) {
        // No usable lock file: leave the temporaries to a later opening.
    }
}

std::optional<QByteArray> InputSharedStorage::readBytes(const QString& name) const
{
    QByteArray bytes;
    if (!readBytes(name, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

bool InputSharedStorage::readBytes(const QString& name, QByteArray& bytes) const
{
    // The files are shared with another process, and anyone who can write the directory can plant
    // something at a record's name. A link is never followed (its target may lie outside the store),
    // and only a regular file is read: opening a FIFO would otherwise wait for a writer for ever,
    // and a read-modify-write would wait with "cache.lock" held.
    int descriptor = -1;
    do {
        descriptor = ::open(nativePath(filePath(name)).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        return false;
    }
    const auto closing = qScopeGuard([descriptor] { ::close(descriptor); });
    struct stat info = {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maximumFileSize) {
        return false;
    }
    // Read up to one byte past the limit: the file may have grown since its size was taken.
    bytes.resize(static_cast<qsizetype>(info.st_size) + 1);
    qsizetype filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (filled > maximumFileSize) {
                return false;
            }
            bytes.resize(std::min<qsizetype>(filled * 2 + 4096, maximumFileSize + 1));
        }
        const ssize_t n = ::read(descriptor, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            break;
        }
        filled += n;
    }
    bytes.resize(filled);
    return true;
}

void InputSharedStorage::writeBytes(const QByteArray& bytes, const QString& name) const
{
    if (bytes.size() > maximumFileSize) {
        throw InputFailure(QStringLiteral("INPUT_STORAGE_FULL"));
    }
    // Its temporary, ".<name>.XXXXXX" beside the record, is what removeStaleTemporaries looks for.
    AtomicFile::write(bytes, filePath(name));
}

InputCache InputSharedStorage::readModifyWriteCache(const std::function<void(InputCache&)>& change) const
{
    // The cache's text, read and then written, in memory kept by the thread between edits: taking
    // and freeing as much on every edit makes the allocator hand it back to the system and fault it
    // in again, which costs more than the reading and writing themselves. A cache of several
    // megabytes gives its memory back.
    thread_local QByteArray text;
    constexpr qsizetype keptCapacity = 4 * 1024 * 1024;
    const auto release = qScopeGuard([] {
        if (text.capacity() > keptCapacity) {
            text = QByteArray();
        }
    });
    std::optional<InputCache> stored;
    if (readBytes(InputCache::fileName, text)) {
        try {
            stored = InputCoding::makeDecoder().decode<InputCache>(text);
        } catch (...) {
        }
    }
    const bool damaged = !stored && exists(filePath(InputCache::fileName));
    InputCache cache = stored ? std::move(*stored) : InputCache();
    change(cache);
    if (cache.outbox.size() > InputCache::maximumQueuedChanges) {
        throw InputFailure(QStringLiteral("INPUT_STORAGE_FULL"));
    }
    text.resize(0);
    InputCoding::makeEncoder().encode(cache, text);
    if (damaged && text.size() <= maximumFileSize) {
        setAside(InputCache::fileName);
    }
    writeBytes(text, InputCache::fileName);
    // Nothing reads the copy of the preferences, but a directory in its place would make every edit
    // fail after "cache.json" already holds it: the directory is kept aside like a damaged cache.
    if (isDirectory(nativePath(filePath(InputCache::preferencesFileName)))) {
        setAside(InputCache::preferencesFileName);
    }
    write(cache.preferences, InputCache::preferencesFileName);
    return cache;
}

InputCache InputSharedStorage::updateCache(const std::function<void(InputCache&)>& change) const
{
    return withFileLock(filePath(InputCache::lockFileName), [&] { return readModifyWriteCache(change); });
}

void InputSharedStorage::setAside(const QString& name) const
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = filePath(name) + QStringLiteral(".damaged-") + stamp;
    QString aside = base;
    for (int n = 2; exists(aside); ++n) {
        aside = base + QLatin1Char('-') + QString::number(n);
    }
    if (::rename(nativePath(filePath(name)).constData(), nativePath(aside).constData()) != 0) {
        throw FileSystemError::fromErrno(QStringLiteral("set aside"), filePath(name));
    }
    qCWarning(lcCache) << "the store's" << name << "could not be used; it was kept as" << aside
                       << "and a new one takes its place";
}

InputSharedStorage::HeldLock::HeldLock(const QString& lockFile) : m_descriptor(LockFile::open(lockFile))
{
    if (!LockFile::lock(m_descriptor)) {
        LockFile::unlockAndClose(m_descriptor);
        throw InputFailure(QStringLiteral("INPUT_STORAGE_UNAVAILABLE"));
    }
}

InputSharedStorage::HeldLock::~HeldLock()
{
    LockFile::unlockAndClose(m_descriptor);
}
