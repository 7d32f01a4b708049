#include "store/InputSharedStorage.h"

#include "core/Clock.h"
#include "core/FileSystemError.h"
#include "core/InputFailure.h"
#include "core/InputProduct.h"
#include "core/InputProductAdapter.h"
#include "store/InputCache.h"
#include "store/InputSignal.h"
#include "store/LockFile.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcCache, "app.quibrel.input.cache")

const QString productFolder = QStringLiteral("com.duskmarrowfield.wrenikmacos");
const QString storeFolder = QStringLiteral("VoiceInput-v1");
const QString commandFileName = QStringLiteral("command.json");

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

bool isDirectory(const QByteArray& path)
{
    struct stat info{};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates the directory and every missing parent, each owner-only (0700). Existing directories are
// left as they are.
void makeDirectories(const QString& path)
{
    if (isDirectory(nativePath(path))) {
        return;
    }
    const QByteArray native = nativePath(path);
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

bool exists(const QString& path)
{
    struct stat info{};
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
    m_root = base + QLatin1Char('/') + userId.toString(QUuid::WithoutBraces).toUpper();
    makeDirectories(m_root);
    // Excluding the directory from backups has no counterpart on Linux desktops.
    purgeStaleFiles(clock.now());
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
    makeDirectories(root);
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
    const QByteArray directory = nativePath(m_root);
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(directory.constData()), &::closedir);
    if (!listing) {
        throw FileSystemError::fromErrno(QStringLiteral("list"), m_root);
    }
    const auto nowSinceEpoch = std::chrono::milliseconds(now.toMSecsSinceEpoch());
    const auto limit = std::chrono::duration_cast<std::chrono::nanoseconds>(staleCaptureAge);
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (!entry) {
            if (errno != 0) {
                throw FileSystemError::fromErrno(QStringLiteral("list"), m_root);
            }
            break;
        }
        const QString name = QFile::decodeName(entry->d_name);
        if (!isStaleCandidate(name)) {
            continue;
        }
        struct stat info{};
        if (::fstatat(::dirfd(listing.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                continue; // purged meanwhile by the other process
            }
            throw FileSystemError::fromErrno(QStringLiteral("read date of"), filePath(name));
        }
        const auto modified = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
        if (nowSinceEpoch - modified > limit) {
            removeEntry(filePath(name), true);
        }
    }
}

std::optional<QByteArray> InputSharedStorage::readBytes(const QString& name) const
{
    QFile file(filePath(name));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumFileSize) {
        return std::nullopt;
    }
    // Read one byte past the limit: the file may have grown since its size was taken.
    QByteArray bytes = file.read(maximumFileSize + 1);
    if (bytes.size() > maximumFileSize || file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

void InputSharedStorage::writeBytes(const QByteArray& bytes, const QString& name) const
{
    if (bytes.size() > maximumFileSize) {
        throw InputFailure(QStringLiteral("INPUT_STORAGE_FULL"));
    }
    const QString target = filePath(name);
    // The temporary file lives beside the target, so the rename that publishes it is atomic.
    QByteArray temporary = nativePath(m_root + QStringLiteral("/.") + name + QStringLiteral(".XXXXXX"));
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC); // created 0600
    if (descriptor < 0) {
        throw FileSystemError::fromErrno(QStringLiteral("create temporary file for"), target);
    }
    const auto fail = [&](const char* operation) {
        const int error = errno;
        ::close(descriptor);
        ::unlink(temporary.constData());
        throw FileSystemError(QString::fromLatin1(operation), target, error);
    };
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("write");
        }
        written += n;
    }
    if (::fsync(descriptor) != 0) {
        fail("flush");
    }
    if (::close(descriptor) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        throw FileSystemError(QStringLiteral("close"), target, error);
    }
    if (::rename(temporary.constData(), nativePath(target).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        throw FileSystemError(QStringLiteral("replace"), target, error);
    }
    if (name == commandFileName) {
        InputSignal::post(InputSignal::Channel::command);
    }
}

InputCache InputSharedStorage::readModifyWriteCache(const std::function<void(InputCache&)>& change) const
{
    std::optional<InputCache> stored = read<InputCache>(InputCache::fileName);
    const bool damaged = !stored && exists(filePath(InputCache::fileName));
    InputCache cache = stored ? std::move(*stored) : InputCache();
    change(cache);
    if (cache.outbox.size() > InputCache::maximumQueuedChanges) {
        throw InputFailure(QStringLiteral("INPUT_STORAGE_FULL"));
    }
    const QByteArray encoded = InputCoding::makeEncoder().encode(cache);
    if (damaged && encoded.size() <= maximumFileSize) {
        setDamagedCacheAside();
    }
    writeBytes(encoded, InputCache::fileName);
    write(cache.preferences, InputCache::preferencesFileName);
    return cache;
}

InputCache InputSharedStorage::updateCache(const std::function<void(InputCache&)>& change) const
{
    return withFileLock(filePath(InputCache::lockFileName), [&] { return readModifyWriteCache(change); });
}

void InputSharedStorage::setDamagedCacheAside() const
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = filePath(InputCache::fileName) + QStringLiteral(".damaged-") + stamp;
    QString aside = base;
    for (int n = 2; exists(aside); ++n) {
        aside = base + QLatin1Char('-') + QString::number(n);
    }
    if (::rename(nativePath(filePath(InputCache::fileName)).constData(), nativePath(aside).constData()) != 0) {
        throw FileSystemError::fromErrno(QStringLiteral("set aside"), filePath(InputCache::fileName));
    }
    qCWarning(lcCache) << "the offline cache could not be read; it was kept as" << aside
                       << "and a default cache takes its place";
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
