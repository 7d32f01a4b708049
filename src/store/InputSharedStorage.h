#pragma once

#include "core/InputDecoder.h"
#include "core/InputEncoder.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class Clock;
class InputProductAdapter;
struct InputCache;

// One user's directory of the shared file store: the offline cache, the capture records exchanged
// with the keyboard process and the lock files that order the two. The store root is resolved
// afresh on every use; a value of this type is a plain handle (copied freely, nothing in memory).
//
// Every operation does blocking file I/O and may run on any thread: callers on the UI thread run
// it through Background::run. File-system failures are thrown as FileSystemError, store failures
// as InputFailure carrying only its code.
class InputSharedStorage
{
public:
    // Largest file read or written (2^24 bytes): larger reads as absent and is refused on write.
    static constexpr qint64 maximumFileSize = 16'777'216;
    // Capture files older than this are deleted when a user's store is opened.
    static constexpr std::chrono::seconds staleCaptureAge{900};
    // A temporary of the atomic writer older than this is a leftover of a writer that died: no write
    // of a file within the size limit takes that long.
    static constexpr std::chrono::seconds staleTemporaryAge{600};

    // Opens one user's store: `storeRoot` (or rootDirectory() when absent, so the product check runs
    // only then) followed by the user id in upper case. Creates the directory (0700) when missing and
    // deletes the stale capture files it holds, judged on `clock`'s wall time, and the temporaries
    // that crashed writes left (see removeStaleTemporaries). Throws the first error; no partly opened
    // store is returned.
    InputSharedStorage(const QUuid& userId, const std::optional<QString>& storeRoot, const Clock& clock);

    // The store root shared by every user: the product's root, otherwise
    // <XDG data home>/com.duskmarrowfield.wrenikmacos/VoiceInput-v1, created (0700) on every call.
    static QString rootDirectory(const std::shared_ptr<InputProductAdapter>& product);
    // The same for the registered product, if any.
    static QString rootDirectory();
    // The registered product's app group, else "group.com.duskmarrowfield.wrenik".
    static QString appGroupIdentifier();

    // The user's directory (not the store root).
    const QString& root() const { return m_root; }
    const QUuid& userId() const { return m_userId; }
    // The path of a file in the user's directory.
    QString filePath(const QString& name) const;

    // Deletes the user's directory with everything in it; a missing directory is an error.
    void removeAll() const;

    // Reads and decodes one file of the user's directory. Missing, unreadable, larger than the limit
    // or not decodable: nothing, and nothing is thrown.
    template <typename T>
    std::optional<T> read(const QString& name) const
    {
        const std::optional<QByteArray> bytes = readBytes(name);
        if (!bytes) {
            return std::nullopt;
        }
        try {
            return InputCoding::makeDecoder().decode<T>(*bytes);
        } catch (...) {
            return std::nullopt;
        }
    }

    // Encodes the value and replaces the file atomically: another process sees the old file or the
    // new one, never a part. Throws the encoding error, InputFailure "INPUT_STORAGE_FULL" when the
    // text exceeds the limit, or the file-system error; the old file stays whole on every failure.
    // Posts no signal: the writer of a file that another process watches posts its channel.
    template <typename T>
    void write(const T& value, const QString& name) const
    {
        writeBytes(InputCoding::makeEncoder().encode(value), name);
    }

    // Deletes the capture audio ("capture-*.m4a") and the capture records other than the command
    // that are more than staleCaptureAge older than `now`.
    void purgeStaleFiles(const QDateTime& now) const;

    // Runs `work` while holding the exclusive lock of `lockFile` (created 0600 when missing), waiting
    // for it without limit: it blocks the calling thread, so never call it on the UI thread. The
    // lock is given back whether the work returns or throws; the work's error passes out unchanged.
    // Throws InputFailure "INPUT_STORAGE_UNAVAILABLE" without running the work when the lock file
    // cannot be opened or locked.
    template <typename Work>
    static std::invoke_result_t<Work&> withFileLock(const QString& lockFile, Work&& work)
    {
        const HeldLock held(lockFile);
        return work();
    }

    // One change of the offline cache, which the caller must already hold "cache.lock" for: loads
    // "cache.json" (the default cache when it is missing or cannot be read), applies `change`, refuses
    // an outbox of more than InputCache::maximumQueuedChanges with InputFailure "INPUT_STORAGE_FULL",
    // then writes "cache.json" and "preferences.json" and returns the cache as written. When the
    // change throws or the outbox is too long nothing is written. A file that exists but cannot be
    // read as a cache (a link, a FIFO or a directory included) is renamed to
    // "cache.json.damaged-<UTC time>" before the new one replaces it, so the changes it may still hold
    // are never silently lost; a directory at "preferences.json" is set aside the same way.
    InputCache readModifyWriteCache(const std::function<void(InputCache&)>& change) const;
    // readModifyWriteCache under "cache.lock" of the user's directory (a blocking wait: never on
    // the UI thread).
    InputCache updateCache(const std::function<void(InputCache&)>& change) const;

private:
    class HeldLock
    {
    public:
        explicit HeldLock(const QString& lockFile);
        ~HeldLock();
        HeldLock(const HeldLock&) = delete;
        HeldLock& operator=(const HeldLock&) = delete;

    private:
        int m_descriptor;
    };

    // Deletes the atomic writer's temporaries older than staleTemporaryAge, and those of the cache's
    // files at any age when "cache.lock" is free at once (their writers hold it). Never throws.
    void removeStaleTemporaries(const QDateTime& now) const;
    // A regular file only, never through a link; anything else reads as absent.
    std::optional<QByteArray> readBytes(const QString& name) const;
    // The same into `bytes`, whose memory is reused; false when absent.
    bool readBytes(const QString& name, QByteArray& bytes) const;
    // Renames the entry at `name` to "<name>.damaged-<UTC time>" so that a new file can take its place.
    void setAside(const QString& name) const;
    void writeBytes(const QByteArray& bytes, const QString& name) const;

    QString m_root;
    QUuid m_userId;
};
