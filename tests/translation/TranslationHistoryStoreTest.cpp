/*
 * Exercises saving and reading the translation history on real files in a temporary data folder.
 * The fixture derives the file's address from a random account and that folder, hands records with
 * a revision to the store, and waits for the returned tasks. The tests then look at the disk
 * directly: bytes, permission bits and leftover entries. They cover the order of saves by
 * revision, reads queued behind saves, files that cannot be understood, and saves that fail and
 * are tried again. A helper thread watches the folder to catch the modes of short-lived files.
 */
#include "translation/TranslationHistoryStore.h"

#include "core/FileSystemError.h"
#include "support/AwaitTask.h"
#include "support/DataHome.h"
#include "translation/TranslationHistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TranslationRecord record(const QString& title, int lineCount = 1)
{
    TranslationRecord result{.title = title,
                             .mode = TranslationMode::microphone,
                             .source = QStringLiteral("en"),
                             .target = QStringLiteral("ja"),
                             .lines = {}};
    for (int i = 0; i < lineCount; ++i) {
        result.lines.append(
            TranslationLine{.id = QStringLiteral("task-%1").arg(i),
                            .start = i * 1000,
                            .end = i * 1000 + 900,
                            .original = QStringLiteral("What was said in sentence %1, at length.").arg(i),
                            .translated = QStringLiteral("Its translation, sentence %1.").arg(i),
                            .language = QStringLiteral("en"),
                            .final = true});
    }
    return result;
}

// The permission bits in octal, as in "600".
std::string octal(int mode)
{
    return QString::number(mode, 8).toStdString();
}

// The permission bits of a path in octal, or "absent".
std::string modeOf(const QString& path)
{
    struct stat info = {};
    // lstat reports a symbolic link itself and not its target. Each failure reads as "absent",
    // whatever its cause.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return "absent";
    }
    // The mask drops the file type but keeps the set-id and sticky bits, so an unexpected one
    // would show up as a fourth digit.
    return octal(static_cast<int>(info.st_mode & 07777));
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened looks like an empty one here. Comparisons with encoded records
    // still tell them apart, since even an empty history is encoded as "[]".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed assertion leaves only this helper, and the calling test goes on. The bytes are flushed
// when the QFile is destroyed on return.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The process's file-creation mask for one test: 0 lets every mode the code asks for through, so a
// file or folder created without an explicit owner-only mode shows up as readable by others.
class ScopedUmask
{
public:
    // umask sets the new mask and returns the former one in a single call. The mask belongs to the
    // whole process, so it also applies to files made on other threads.
    explicit ScopedUmask(mode_t mask) : m_saved(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_saved); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_saved;
};

// Watches one folder from a thread of its own and takes the mode of every entry an event names as
// soon as the event arrives: entries that appear and change while a file is being written.
class FolderWatch
{
public:
    // The mode is the one found when the event was handled, which may be later than the change
    // that raised it.
    struct Sighting
    {
        std::string name;
        int mode;
    };

    explicit FolderWatch(const QString& folder) : m_descriptor(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        const QByteArray native = QFile::encodeName(folder);
        // Entries are looked up relative to this descriptor, so the names in the events can be
        // used without building full paths.
        m_folder = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::inotify_add_watch(m_descriptor, native.constData(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
        // Started last, because watch() uses both descriptors at once. The inotify watch is
        // already in place, so events are queued by the kernel even before the thread first runs.
        m_thread = std::thread([this] { watch(); });
    }

    ~FolderWatch()
    {
        // The thread must be joined before the descriptors are closed, as it may still be polling
        // or reading them. It notices the flag after at most one poll timeout, about 5 ms.
        m_stop = true;
        m_thread.join();
        ::close(m_folder);
        ::close(m_descriptor);
    }

    // Hands out a copy under the lock, since the thread may still be appending. Events not yet
    // read are missing from it.
    std::vector<Sighting> sightings()
    {
        const std::lock_guard lock(m_mutex);
        return m_sightings;
    }

private:
    void watch()
    {
        // The events are read in place through a cast, so the buffer needs the alignment of
        // inotify_event.
        alignas(inotify_event) char buffer[16 * 1024];
        while (!m_stop) {
            pollfd ready{m_descriptor, POLLIN, 0};
            // The short timeout brings the loop back to m_stop when the folder is quiet. A timeout
            // and a poll error are treated alike.
            if (::poll(&ready, 1, 5) <= 0) {
                continue;
            }
            const ssize_t size = ::read(m_descriptor, buffer, sizeof buffer);
            // One read can return several events. A failed read gives -1, and the loop body is
            // then skipped.
            for (ssize_t offset = 0; offset < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                // Each event is a header followed by a name field of len bytes. The offset moves
                // on before the entry is examined, so an event that is passed over cannot stall
                // the loop.
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                struct stat info = {};
                // An event without a name concerns the folder itself. A temporary file that was
                // renamed or removed before this call is no longer found and leaves no sighting.
                if (event->len > 0 && ::fstatat(m_folder, event->name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                    const std::lock_guard lock(m_mutex);
                    m_sightings.push_back({event->name, static_cast<int>(info.st_mode & 07777)});
                }
            }
        }
    }

    int m_descriptor;
    int m_folder = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Sighting> m_sightings;
    std::thread m_thread;
};

class TranslationHistoryStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The environment is shared by the whole process, so the former value is kept for
        // TearDown.
        saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", saved); }

    // Not there yet: the first save makes it.
    QString dataHome() const { return root.filePath(QStringLiteral("share/data")); }
    QString accountFolder() const { return QFileInfo(path()).absolutePath(); }
    QString path() const { return url().toLocalFile(); }
    // Dereferenced without a check because the fixture always supplies both an account and a
    // folder; location returns nothing when either is missing.
    QUrl url() const { return *TranslationHistory::location(user, dataHome()); }

    // Waits until the save has ended. A failed save throws from here, which the obstacle tests
    // rely on.
    void save(const QList<TranslationRecord>& records, qint64 revision)
    {
        awaitTask(store.save(records, url(), revision));
    }

    QTemporaryDir root;
    QByteArray saved;
    QUuid user = QUuid::createUuid();
    TranslationHistoryStore store;
};

// Follows an account from nothing to its first file: reading creates no folder, and saving creates
// each missing folder for the owner alone without touching the one that existed.
TEST_F(TranslationHistoryStoreTest, FirstSaveMakesOwnerOnlyFoldersAndFile)
{
    const ScopedUmask openMask(0);
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("share"))));
    // With the mask at 0, mkpath leaves the folder open to everyone. Setting 0755 gives it a known
    // mode that differs from the 0700 of the new folders, so a change by the save would show.
    ASSERT_EQ(::chmod(QFile::encodeName(root.filePath(QStringLiteral("share"))).constData(), 0755), 0);

    const TranslationHistoryStore::Reading before = awaitTask(store.read(url()));
    EXPECT_TRUE(before.records.isEmpty());
    EXPECT_FALSE(before.unreadable);
    EXPECT_EQ(modeOf(dataHome()), "absent") << "reading a new account's history makes nothing";

    const QList<TranslationRecord> records{record("Standup", 3), record("Call")};
    save(records, 1);

    EXPECT_EQ(modeOf(root.filePath(QStringLiteral("share"))), "755") << "a folder that was there stays as it was";
    for (const QString& folder : {dataHome(), dataHome() + QStringLiteral("/Quibrel"),
                                  dataHome() + QStringLiteral("/Quibrel/Translations"), accountFolder()}) {
        EXPECT_EQ(modeOf(folder), "700") << folder.toStdString();
    }
    EXPECT_EQ(modeOf(path()), "600");
    // Hidden entries are listed too, so a temporary file left beside the history would fail the
    // comparison.
    EXPECT_EQ(QDir(accountFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("history.json")});
    EXPECT_EQ(contents(path()), TranslationHistory::encode(records));
    EXPECT_EQ(awaitTask(store.read(url())).records, records);
}

TEST_F(TranslationHistoryStoreTest, TheTextIsNeverReadableByOthersWhileItIsWritten)
{
    const ScopedUmask openMask(0);
    // The watch needs an existing folder, and this empty save creates it. Revision 0 stays below
    // the attempts, which count from 1.
    save({}, 0);
    // A few megabytes, so that the watch sees the temporary file while it fills; a loaded machine
    // may miss it now and then, so the save is repeated until it was seen.
    QList<TranslationRecord> records;
    for (int i = 0; i < 40; ++i) {
        records.append(record(QStringLiteral("Session %1").arg(i), 1000));
    }
    bool sawTemporary = false;
    std::vector<FolderWatch::Sighting> all;
    for (int attempt = 1; attempt <= 20 && !sawTemporary; ++attempt) {
        // The revision grows with each attempt as well. With a repeated revision the store would
        // skip the write and there would be nothing to watch.
        records.first().title = QStringLiteral("Attempt %1").arg(attempt);
        // Made before the save so that no event is missed, and destroyed at the end of each
        // attempt, which stops its thread.
        FolderWatch watch(accountFolder());
        save(records, attempt);
        const std::vector<FolderWatch::Sighting> sightings = watch.sightings();
        for (const FolderWatch::Sighting& each : sightings) {
            // Any name other than the final one counts as the temporary file, so the test does not
            // depend on how the store names it.
            sawTemporary = sawTemporary || each.name != "history.json";
            all.push_back(each);
        }
    }
    EXPECT_TRUE(sawTemporary) << "the watch never saw a file being written";
    // Sightings from all attempts are checked, those of the finished file included, so a mode that
    // was wrong only for a moment still fails.
    for (const FolderWatch::Sighting& each : all) {
        EXPECT_EQ(octal(each.mode), "600") << each.name;
    }
    EXPECT_EQ(modeOf(path()), "600");
    EXPECT_EQ(QDir(accountFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("history.json")});
}

TEST_F(TranslationHistoryStoreTest, AnOlderSnapshotHandedOverLateIsDropped)
{
    const QList<TranslationRecord> older{record("First")};
    const QList<TranslationRecord> newer{record("Second"), record("First")};
    // Both saves are handed over before either is awaited, the newer one first. The late revision
    // 1 must end without an error and leave revision 2 on disk.
    auto newerSave = store.save(newer, url(), 2);
    auto olderSave = store.save(older, url(), 1);
    awaitTask(std::move(newerSave));
    awaitTask(std::move(olderSave));
    EXPECT_EQ(contents(path()), TranslationHistory::encode(newer));

    // The records differ from those on disk, so unchanged bytes show that the revision alone
    // decides.
    save(older, 2);
    EXPECT_EQ(contents(path()), TranslationHistory::encode(newer)) << "the same revision is not written twice";
    save(older, 3);
    EXPECT_EQ(contents(path()), TranslationHistory::encode(older));

    // Each file keeps its own revision.
    const QUuid otherUser = QUuid::createUuid();
    // Revision 1 is accepted here although the first account's file is already at 3.
    awaitTask(store.save(newer, *TranslationHistory::location(otherUser, dataHome()), 1));
    EXPECT_EQ(contents(TranslationHistory::location(otherUser, dataHome())->toLocalFile()),
              TranslationHistory::encode(newer));
}

TEST_F(TranslationHistoryStoreTest, FileFromAnEarlierRunIsWrittenByTheFirstSave)
{
    // Revision 7 is known only to the fixture's store. A new store object starts without it, so
    // its first save is written even with revision 0.
    save({record("Old run")}, 7);
    TranslationHistoryStore nextRun;
    const QList<TranslationRecord> records{record("New run")};
    awaitTask(nextRun.save(records, url(), 0));
    EXPECT_EQ(contents(path()), TranslationHistory::encode(records));
}

TEST_F(TranslationHistoryStoreTest, ReadWaitsForTheSavesHandedOverBeforeIt)
{
    const QList<TranslationRecord> records{record("Queued", 200)};
    auto saving = store.save(records, url(), 1);
    // Asked for while the save may still be running. A read that overtook it would find no file
    // and return no records.
    auto reading = store.read(url());
    EXPECT_EQ(awaitTask(std::move(reading)).records, records);
    awaitTask(std::move(saving));
}

TEST_F(TranslationHistoryStoreTest, OldBrowserModeIsWrittenBackUnderItsCurrentName)
{
    ASSERT_TRUE(QDir().mkpath(accountFolder()));
    // Written by hand because encoding no longer produces the old mode name.
    writeFile(path(), R"([{"date":1.5,"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","lines":[],"mode":"browser",)"
                      R"("source":"en","target":"de","title":"Podcast"}])");
    const TranslationHistoryStore::Reading read = awaitTask(store.read(url()));
    ASSERT_FALSE(read.unreadable);
    ASSERT_EQ(read.records.size(), 1);
    EXPECT_EQ(read.records.first().mode, TranslationMode::systemAudio);
    // The decoded records are saved unchanged, so the new name in the file comes from encoding and
    // not from an edit.
    save(read.records, 1);
    EXPECT_TRUE(contents(path()).contains(R"("mode":"systemAudio")"));
    EXPECT_FALSE(contents(path()).contains("browser"));
}

struct UnreadableCase
{
    const char* name;
    QByteArray text;
};

class TranslationHistoryStoreUnreadable : public TranslationHistoryStoreTest,
                                          public testing::WithParamInterface<UnreadableCase>
{
};

// Reading must report the file without repairing, truncating or replacing it, so the bytes are
// compared again afterwards.
TEST_P(TranslationHistoryStoreUnreadable, IsReportedAndLeftAsItIs)
{
    ASSERT_TRUE(QDir().mkpath(accountFolder()));
    writeFile(path(), GetParam().text);
    const TranslationHistoryStore::Reading read = awaitTask(store.read(url()));
    EXPECT_TRUE(read.unreadable);
    EXPECT_TRUE(read.records.isEmpty());
    EXPECT_EQ(contents(path()), GetParam().text);
}

// An empty file is unreadable, unlike an absent one, which reads as a history without records. The
// last case is well-formed JSON whose only problem is its mode.
INSTANTIATE_TEST_SUITE_P(Files, TranslationHistoryStoreUnreadable,
                         testing::Values(UnreadableCase{"invalidJson", R"([{"id":)"}, UnreadableCase{"empty", ""},
                                         UnreadableCase{"unknownMode",
                                                        R"([{"date":1,"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D",)"
                                                        R"("lines":[],"mode":"webcam","source":"en","target":"de",)"
                                                        R"("title":"x"}])"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranslationHistoryStoreTest, AFolderInPlaceOfTheFileIsUnreadable)
{
    // mkpath creates every part of the path, so the last folder is itself named history.json.
    ASSERT_TRUE(QDir().mkpath(path()));
    const TranslationHistoryStore::Reading read = awaitTask(store.read(url()));
    EXPECT_TRUE(read.unreadable);
}

struct FailureCase
{
    const char* name;
    // Puts something in the way of the save; the test removes it again with removeRecursively.
    QString (*obstruct)(const QString& accountFolder, const QString& file);
    // The errno value that the FileSystemError must carry for this obstacle.
    int errorNumber;
};

class TranslationHistoryStoreFailure : public TranslationHistoryStoreTest,
                                       public testing::WithParamInterface<FailureCase>
{
};

// Saves revision 4 twice, first against an obstacle and then with the way clear. The second save
// is written only if the failed one did not count its revision as done, so a caller can retry with
// the same number.
TEST_P(TranslationHistoryStoreFailure, ThrowsAndTheRevisionStaysUnwritten)
{
    const QString obstacle = GetParam().obstruct(accountFolder(), path());
    const QList<TranslationRecord> records{record("Kept in memory")};
    try {
        save(records, 4);
        FAIL() << "the save went through";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.errorNumber(), GetParam().errorNumber) << error.what();
    }
    // The obstacle is a plain file in one case and a folder with contents in the other, and each
    // needs its own kind of removal.
    if (QFileInfo(obstacle).isDir()) {
        ASSERT_TRUE(QDir(obstacle).removeRecursively());
    } else {
        ASSERT_TRUE(QFile::remove(obstacle));
    }
    // Where the obstacle stood in place of the account folder, removing it leaves no folder to
    // inspect. In the other case the folder remains and must be empty now.
    if (QFileInfo(accountFolder()).isDir()) {
        EXPECT_TRUE(QDir(accountFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
            << "no temporary file is left behind";
    }
    save(records, 4);
    EXPECT_EQ(contents(path()), TranslationHistory::encode(records));
}

INSTANTIATE_TEST_SUITE_P(Obstacles, TranslationHistoryStoreFailure,
                         testing::Values(FailureCase{"fileWhereTheAccountFolderGoes",
                                                     [](const QString& folder, const QString&) {
                                                         // Only the parent is made, so that a plain file can
                                                         // take the account folder's own path. Using that
                                                         // file as a folder gives ENOTDIR.
                                                         QDir().mkpath(QFileInfo(folder).absolutePath());
                                                         QFile file(folder);
                                                         file.open(QIODevice::WriteOnly);
                                                         return folder;
                                                     },
                                                     ENOTDIR},
                                         FailureCase{"folderWhereTheFileGoes",
                                                     [](const QString&, const QString& file) {
                                                         // The inner folder brings history.json into being as
                                                         // a folder that is not empty, which a file cannot
                                                         // replace.
                                                         QDir().mkpath(file + QStringLiteral("/inside"));
                                                         return file;
                                                     },
                                                     EISDIR}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
