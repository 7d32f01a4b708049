// Whatever another user of the directory plants at a record's name, or leaves behind when it dies,
// the store neither hangs nor reaches outside its directory nor keeps the leftovers.
#include "HelperProcess.h"
#include "RepositoryFixture.h"

#include "store/CaptureState.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// What stands at the record's name in place of a regular file.
enum class Plant
{
    // A plain open for reading blocks on a FIFO until some process opens it for writing.
    fifo,
    linkToFifo,
    linkOutside,
    // Opening such a link with permission to create would make a new file at the place it points
    // to.
    danglingLinkOutside,
};

// One planted kind at one record name.
struct PlantCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    const char* file;
    Plant plant;
};

// RepositoryTest already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PlantedFileTest : public RepositoryTest, public ::testing::WithParamInterface<PlantCase>
{
protected:
    // The base constructor has opened the storage by now, so the plant appears underneath a store
    // that is already running.
    void SetUp() override
    {
        ASSERT_TRUE(outside.isValid());
        const QByteArray target = QFile::encodeName(path(QString::fromLatin1(GetParam().file)));
        switch (GetParam().plant) {
        case Plant::fifo:
            ASSERT_EQ(::mkfifo(target.constData(), 0600), 0);
            // Remembered so that within can release a reader stuck on it.
            fifo = target;
            break;
        case Plant::linkToFifo:
            // The FIFO itself lies outside and the store's directory holds just a link, so a check
            // that follows links still ends at something that blocks.
            fifo = QFile::encodeName(outside.filePath(QStringLiteral("fifo")));
            ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
            ASSERT_EQ(::symlink(fifo.constData(), target.constData()), 0);
            break;
        case Plant::linkOutside:
            writeOutside();
            ASSERT_EQ(::symlink(QFile::encodeName(outsideFile()).constData(), target.constData()), 0);
            break;
        case Plant::danglingLinkOutside:
            ASSERT_EQ(::symlink(QFile::encodeName(outsideFile()).constData(), target.constData()), 0);
            break;
        }
    }

    QString outsideFile() const { return outside.filePath(QStringLiteral("record.json")); }

    // What the file outside holds reads as a record of the planted name's type, marked "outside".
    void writeOutside()
    {
        // The content must be valid for the type being read: a store that followed the link would
        // then return a record and fail the test, whereas garbage would be rejected and hide the
        // mistake.
        const QString file = QString::fromLatin1(GetParam().file);
        QByteArray bytes;
        if (file == InputCache::fileName) {
            InputCache cache;
            cache.dictionary.append(DictionaryEntry());
            cache.dictionary.last().term = QStringLiteral("outside");
            bytes = InputCoding::makeEncoder().encode(cache);
        } else if (file == InputCache::preferencesFileName) {
            PreferencesResource resource;
            resource.preferences.customPrompt = QStringLiteral("outside");
            bytes = InputCoding::makeEncoder().encode(resource);
        } else {
            // Reached for any name other than the two above. This record carries no mark; reading
            // it at all is what gives a followed link away.
            bytes = InputCoding::makeEncoder().encode(CaptureState(*clock));
        }
        QFile out(outsideFile());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        // Kept for a byte for byte comparison after the store has done its work.
        outsideBytes = bytes;
    }

    // Waits a second for the work; a read stuck on the FIFO is then freed by a writer that opens and
    // closes it at once, so that a failing test still ends.
    template <typename T>
    std::optional<T> within(std::future<T>& work)
    {
        if (work.wait_for(1s) == std::future_status::ready) {
            // An exception thrown by the work is thrown again here, in the test's own thread.
            return work.get();
        }
        if (!fifo.isEmpty()) {
            // With O_NONBLOCK this open succeeds only while a reader has the FIFO open or is
            // waiting in its own open; otherwise it fails at once instead of blocking the test as
            // well.
            const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ::close(writer);
            }
        }
        // The work refers to locals of the test, so it has to end before this returns. Work that
        // ends late still gives nullopt, which the callers report as a wait.
        work.wait();
        return std::nullopt;
    }

    // Call it after the store's work. For a link to a file the bytes must be the same, for a
    // dangling link the target must still not exist, and for the FIFO plants there is no content
    // to compare.
    void expectNothingOutsideTouched() const
    {
        switch (GetParam().plant) {
        case Plant::linkOutside: {
            QFile out(outsideFile());
            ASSERT_TRUE(out.open(QIODevice::ReadOnly));
            EXPECT_EQ(out.readAll(), outsideBytes);
            break;
        }
        case Plant::danglingLinkOutside:
            EXPECT_FALSE(QFileInfo::exists(outsideFile()));
            break;
        case Plant::fifo:
        case Plant::linkToFifo:
            break;
        }
    }

    // A directory apart from the store's own, deleted together with the fixture.
    QTemporaryDir outside;
    QByteArray outsideBytes;
    // Stays empty for the two plants that link to a file, where no read can get stuck on a FIFO.
    QByteArray fifo;
};

TEST_P(PlantedFileTest, ReadingReturnsAtOnceWithNothing)
{
    const QString file = QString::fromLatin1(GetParam().file);
    // The async policy forces a separate thread. A deferred task would run only inside wait, so
    // the time limit would measure nothing.
    std::future<bool> reading = std::async(std::launch::async, [&] {
        if (file == InputCache::fileName) {
            return storage.read<InputCache>(file).has_value();
        }
        if (file == InputCache::preferencesFileName) {
            return storage.read<PreferencesResource>(file).has_value();
        }
        return storage.read<CaptureState>(file).has_value();
    });
    // Two answers in one: the outer optional says whether the read ended in time, the inner bool
    // whether it found a record.
    const std::optional<bool> found = within(reading);
    ASSERT_TRUE(found) << "the read waited on the planted file";
    EXPECT_FALSE(*found);
    expectNothingOutsideTouched();
}

// The cache's read-modify-write holds "cache.lock": stuck there, it would stall every edit of the
// keyboard process too.
TEST_P(PlantedFileTest, AnEditGoesThroughAndAnotherProcessIsNotHeldUp)
{
    DictionaryEntry word;
    word.term = QStringLiteral("mine");
    // Started before the helper process, so a lock held on to by a stuck edit would stop the
    // helper too.
    std::future<InputCache> editing = std::async(std::launch::async, [&] {
        return storage.updateCache([&](InputCache& cache) { cache.dictionary.append(word); });
    });
    QProcess helper;
    helper.start(QStringLiteral(REPOSITORY_TEST_HELPER),
                 {QStringLiteral("append"), dir.path(), userId.toString(QUuid::WithoutBraces), QStringLiteral("1")});
    ASSERT_TRUE(helper.waitForStarted(5000));
    // The helper's first output shows that it is up; it is then told to go, so its start-up time
    // does not count towards the wait for its edit.
    ASSERT_TRUE(helper.waitForReadyRead(10000));
    helper.write("go\n");

    const std::optional<InputCache> edited = within(editing);
    ASSERT_TRUE(edited) << "the edit waited on the planted file";
    // The returned cache must not have been built on the record the link leads to.
    for (const DictionaryEntry& entry : edited->dictionary) {
        EXPECT_NE(entry.term, QStringLiteral("outside"));
    }
    EXPECT_TRUE(helper.waitForFinished(10000)) << "the other process's edit was held up";
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();

    // Reads the file again rather than trusting the returned value. Finding both "mine" and
    // "helper-0" shows that neither process overwrote the other's change.
    const std::optional<InputCache> cache = stored();
    ASSERT_TRUE(cache);
    QStringList terms;
    for (const DictionaryEntry& entry : cache->dictionary) {
        terms.append(entry.term);
    }
    EXPECT_TRUE(terms.contains(QStringLiteral("mine")));
    EXPECT_TRUE(terms.contains(QStringLiteral("helper-0")));
    EXPECT_FALSE(terms.contains(QStringLiteral("outside")));
    // Holds even when the plant stood at the preferences file: the edit must have put a readable
    // copy in its place.
    EXPECT_TRUE(storage.read<PreferencesResource>(InputCache::preferencesFileName));
    expectNothingOutsideTouched();
}

// Three record names times four plants. The names are spelled out here, while the fixture compares
// them with the constants of InputCache to choose the record type.
INSTANTIATE_TEST_SUITE_P(
    Plants, PlantedFileTest,
    ::testing::Values(PlantCase{"cacheFifo", "cache.json", Plant::fifo},
                      PlantCase{"cacheLinkToFifo", "cache.json", Plant::linkToFifo},
                      PlantCase{"cacheLinkOutside", "cache.json", Plant::linkOutside},
                      PlantCase{"cacheDanglingLink", "cache.json", Plant::danglingLinkOutside},
                      PlantCase{"preferencesFifo", "preferences.json", Plant::fifo},
                      PlantCase{"preferencesLinkToFifo", "preferences.json", Plant::linkToFifo},
                      PlantCase{"preferencesLinkOutside", "preferences.json", Plant::linkOutside},
                      PlantCase{"preferencesDanglingLink", "preferences.json", Plant::danglingLinkOutside},
                      PlantCase{"captureFifo", "capture.json", Plant::fifo},
                      PlantCase{"captureLinkToFifo", "capture.json", Plant::linkToFifo},
                      PlantCase{"captureLinkOutside", "capture.json", Plant::linkOutside},
                      PlantCase{"captureDanglingLink", "capture.json", Plant::danglingLinkOutside}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameter is true for a dangling link at the lock's name and false for a FIFO.
class PlantedLockTest : public RepositoryTest, public ::testing::WithParamInterface<bool>
{
};

// A link at the lock's name is never followed: a dangling one would have the lock created wherever
// it points.
TEST_P(PlantedLockTest, ALinkOrFifoAtTheLockIsNoLock)
{
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("planted.lock"));
    const QByteArray lock = QFile::encodeName(path(InputCache::lockFileName));
    if (GetParam()) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), lock.constData()), 0);
    } else {
        ASSERT_EQ(::mkfifo(lock.constData(), 0600), 0);
    }
    // The edit has to fail with this code; going ahead without a lock could lose another process's
    // change.
    EXPECT_EQ(failureCode([&] { storage.updateCache([](InputCache&) {}); }),
              QStringLiteral("INPUT_STORAGE_UNAVAILABLE"));
    // Had the link been followed while creating the lock, this file would now exist.
    EXPECT_FALSE(QFileInfo::exists(target));
    // The failure must come before anything is written, so there is still no cache to read.
    EXPECT_FALSE(stored());
}

INSTANTIATE_TEST_SUITE_P(Plants, PlantedLockTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "danglingLink" : "fifo"); });

// Every edit used to fail after "cache.json" already held it.
TEST_F(RepositoryTest, ADirectoryAtThePreferencesCopyIsSetAsideAndTheEditSucceeds)
{
    // The nested directory makes this one non-empty, so it can be neither replaced by renaming a
    // file over it nor removed with a plain rmdir.
    ASSERT_TRUE(QDir().mkpath(path(InputCache::preferencesFileName) + QStringLiteral("/inside")));
    InputPreferences preferences;
    preferences.customPrompt = QStringLiteral("brief");

    const InputCache cache = awaitTask(repository.updatePreferences(preferences));

    EXPECT_EQ(cache.preferences.preferences.customPrompt, QStringLiteral("brief"));
    const std::optional<PreferencesResource> copy = storage.read<PreferencesResource>(InputCache::preferencesFileName);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->preferences.customPrompt, QStringLiteral("brief"));
    // The suffix varies, hence the pattern. One match that still contains "inside" shows that the
    // directory was moved with its content and not deleted.
    const QStringList aside =
        QDir(storage.root()).entryList({QStringLiteral("preferences.json.damaged-*")}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path(aside[0] + QStringLiteral("/inside"))));
}

// True while a temporary of the cache or of the preferences copy lies in the directory. The names
// start with a dot, so the listing needs QDir::Hidden to show them.
bool hasWriterTemporary(const QString& root)
{
    const QStringList names = QDir(root).entryList(
        {QStringLiteral(".cache.json.*"), QStringLiteral(".preferences.json.*")}, QDir::Files | QDir::Hidden);
    return !names.isEmpty();
}

// A writer killed in the middle of a write leaves its temporary; the next opening removes it.
TEST_F(RepositoryTest, TemporariesOfAWriterKilledMidWriteAreGoneAfterTheNextOpening)
{
    // A large cache makes each write long enough to be caught in the middle.
    InputCache big;
    // 400 terms of 2000 characters make 800,000 characters that each append has to write out
    // again.
    for (int n = 0; n < 400; ++n) {
        DictionaryEntry entry;
        entry.term = QString(2000, QLatin1Char('a' + n % 26));
        big.dictionary.append(entry);
    }
    store(big);
    bool caught = false;
    // The kill may land just after a write has finished and its temporary is gone, so one attempt
    // is not enough to rely on.
    for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
        QProcess writer;
        // The large count keeps the writer busy with one write after another until it is killed.
        writer.start(
            QStringLiteral(REPOSITORY_TEST_HELPER),
            {QStringLiteral("append"), dir.path(), userId.toString(QUuid::WithoutBraces), QStringLiteral("100000")});
        ASSERT_TRUE(writer.waitForStarted(5000));
        ASSERT_TRUE(writer.waitForReadyRead(10000));
        writer.write("go\n");
        writer.waitForBytesWritten(5000);
        // Kill it the moment a write is under way (its temporary is there), however slow the machine.
        QElapsedTimer waited;
        waited.start();
        while (!hasWriterTemporary(storage.root()) && waited.elapsed() < 10000) {
            QThread::usleep(200);
        }
        writer.kill(); // SIGKILL: no clean-up of any kind
        // Waits for the process to be gone before looking again; until then it could still finish
        // the write and take the temporary away.
        ASSERT_TRUE(writer.waitForFinished(5000));
        caught = hasWriterTemporary(storage.root());
    }
    ASSERT_TRUE(caught) << "no write was caught in the middle";

    // Constructed for its effect: opening the directory is what removes the leftovers.
    const InputSharedStorage reopened(userId, dir.path(), *clock);

    EXPECT_FALSE(hasWriterTemporary(reopened.root()));
    // The killed write must not have touched the real file, which still reads as a whole cache.
    EXPECT_TRUE(stored()) << "the cache was torn";
}

// While another process holds "cache.lock" its write may be under way: its temporary stays.
TEST_F(RepositoryTest, ATemporaryOfTheCacheStaysWhileAWriterHoldsTheLock)
{
    // Follows the naming of the writer's temporaries, a dot, the record's name and a suffix, so
    // the opening takes it for one.
    const QString temporary = path(QStringLiteral(".cache.json.Ab3xYz"));
    {
        QFile file(temporary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"partial");
    }
    {
        HelperProcess holder({QStringLiteral("hold-lock"), path(InputCache::lockFileName), QStringLiteral("5000")});
        // Opening the storage before the lock is really held would let the clean-up run and fail
        // the test by chance.
        ASSERT_TRUE(holder.waitForLine("locked")) << holder.errorOutput().constData();
        const InputSharedStorage opened(userId, dir.path(), *clock);
        EXPECT_TRUE(QFileInfo::exists(temporary));
    }
    // The holder has gone out of scope, so the same file now counts as a leftover and this opening
    // removes it.
    const InputSharedStorage reopened(userId, dir.path(), *clock);
    EXPECT_FALSE(QFileInfo::exists(temporary));
}

} // namespace
