/*
 * Exercises the shared file store against real directories, with each test's default data home
 * inside its own temporary directory. Opening a store creates a per-user folder and purges stale
 * captures and leftover temporaries, so the tests about opening lay files down first and open
 * afterwards. Records then go through write and read as JSON, while raw helpers bypass the store
 * to check exact bytes, permissions and damage done from outside. The last tests rely on the
 * session bus and on an event loop turned by waiting, because signals arrive asynchronously.
 */
#include "store/InputSharedStorage.h"
#include "core/Background.h"
#include "core/FileSystemError.h"
#include "core/InputEncodingError.h"
#include "core/InputFailure.h"
#include "core/InputJsonReader.h"
#include "store/InputSignal.h"
#include "support/AwaitTask.h"
#include "support/InputProductTesting.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// A record with one text member: {"text":"..."} is the text plus 11 bytes.
struct Note
{
    QString text;
    static Note decode(const InputJsonReader& reader) { return {reader.required<QString>(u"text")}; }
    void encode(InputJsonWriter& writer) const { writer.set(u"text", text); }
};

// A record whose number can be set to NaN or infinity, values for which JSON has no form, so a
// test can make the encoder itself fail.
struct Reading
{
    double value = 0;
    static Reading decode(const InputJsonReader& reader) { return {reader.required<double>(u"value")}; }
    void encode(InputJsonWriter& writer) const { writer.set(u"value", value); }
};

// The id is spelled in lower case and the expected folder in upper case, so a store that used
// QUuid's own lower-case text for the folder would fail the path checks.
const QUuid userId = QUuid::fromString(QStringLiteral("{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}"));
const QString userFolder = QStringLiteral("6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B");

// Keeps only the permission bits, including setuid, setgid and sticky. A path that cannot be
// examined gives 0, which matches neither 0700 nor 0600, so a missing file fails the comparison.
mode_t modeOf(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 07777;
}

// Sets access and modification time to whole seconds counted back from the given time. A negative
// age puts the file in the future: -60s gives a time one minute after now. A failed assertion here
// returns from this helper only, and the calling test goes on.
void setAge(const QString& path, const QDateTime& now, std::chrono::seconds age)
{
    const qint64 seconds = now.toSecsSinceEpoch() - age.count();
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

void writeRaw(const QString& path, const QByteArray& bytes)
{
    // The file is closed when this goes out of scope, so the bytes are flushed before a caller
    // sets the file's age; a later flush would move the modification time again.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives the same empty array as an empty one, so compare the result
// with non-empty content.
QByteArray readRaw(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The store's directories under a data home of the test's own.
class SharedStorageTest : public ::testing::Test
{
protected:
    // The variable has to be redirected before a test asks for the root or opens a store;
    // otherwise the default root would lie in the real data home of whoever runs the tests.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", savedDataHome); }

    QString dataHome() const { return home.path() + QStringLiteral("/data"); }
    QString storeRoot() const { return dataHome() + QStringLiteral("/com.duskmarrowfield.wrenikmacos/VoiceInput-v1"); }
    // No explicit root is passed, so the folder goes under rootDirectory(). Each call constructs a
    // new store and therefore repeats the directory setup and the purge.
    InputSharedStorage openStore() const { return InputSharedStorage(userId, std::nullopt, clock); }

    QTemporaryDir home;
    QByteArray savedDataHome;
    // File ages in the purge tests are computed from this clock, the same one the store is given,
    // so the boundaries do not depend on how long a test takes.
    VirtualClock clock;
};

TEST_F(SharedStorageTest, UserDirectoryLivesUnderTheDataHomeAndIsOwnerOnly)
{
    EXPECT_EQ(InputSharedStorage::rootDirectory(), storeRoot());
    const InputSharedStorage storage = openStore();

    EXPECT_EQ(storage.root(), storeRoot() + QLatin1Char('/') + userFolder);
    EXPECT_EQ(storage.userId(), userId);
    EXPECT_TRUE(QFileInfo(storage.root()).isDir());
    // The data home does not exist beforehand either, so every level from it down to the user's
    // folder is made by the opening and must be closed to group and others.
    for (const QString& created :
         {dataHome(), dataHome() + QStringLiteral("/com.duskmarrowfield.wrenikmacos"), storeRoot(), storage.root()}) {
        EXPECT_EQ(modeOf(created), 0700u) << created.toStdString();
    }
    // An existing directory is opened as it is.
    EXPECT_EQ(InputSharedStorage(userId, std::nullopt, clock).root(), storage.root());
}

TEST_F(SharedStorageTest, ExplicitRootIsUsedAsGiven)
{
    const QString root = home.path() + QStringLiteral("/elsewhere");
    const InputSharedStorage storage(userId, root, clock);
    EXPECT_EQ(storage.root(), root + QLatin1Char('/') + userFolder);
    EXPECT_FALSE(QFileInfo::exists(storeRoot()));
}

// The root given is a regular file, so the user folder beneath it cannot be made and the system
// reports ENOTDIR. The constructor has to pass that number on instead of returning a store without
// a directory.
TEST_F(SharedStorageTest, DirectoryThatCannotBeCreatedFailsTheOpening)
{
    const QString blocker = home.path() + QStringLiteral("/file");
    writeRaw(blocker, "x");
    try {
        InputSharedStorage(userId, blocker, clock);
        FAIL() << "opened a store inside a file";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.errorNumber(), ENOTDIR);
    }
}

TEST_F(SharedStorageTest, AppGroupDefaultsWithoutAProduct)
{
    EXPECT_EQ(InputSharedStorage::appGroupIdentifier(), QStringLiteral("group.com.duskmarrowfield.wrenik"));
}

// The product is registered before anything asks for a path, as both the root and the group
// identifier come from it. Asking for the root only computes it; the directory appears when a
// store is opened.
TEST_F(SharedStorageTest, RegisteredProductChoosesTheRootAndAppGroup)
{
    const ScopedProductRegistry registry;
    auto product = std::make_shared<FakeProductAdapter>();
    product->root = home.path() + QStringLiteral("/product-root");
    InputProduct::registerProduct(product);

    EXPECT_EQ(InputSharedStorage::rootDirectory(), product->root);
    EXPECT_FALSE(QFileInfo::exists(product->root)) << "the store created the product's root";
    EXPECT_EQ(InputSharedStorage::appGroupIdentifier(), QStringLiteral("group.com.example.acme"));
    EXPECT_EQ(openStore().root(), product->root + QLatin1Char('/') + userFolder);
    EXPECT_FALSE(QFileInfo::exists(storeRoot()));
}

TEST_F(SharedStorageTest, RemoveAllDeletesTheDirectoryAndFailsWhenItIsGone)
{
    const InputSharedStorage storage = openStore();
    storage.write(Note{QStringLiteral("x")}, QStringLiteral("cache.json"));
    // A subdirectory makes a plain removal of files followed by rmdir insufficient, so the
    // deletion has to be recursive. The parent root must survive, as it can hold other users'
    // folders.
    QDir(storage.root()).mkdir(QStringLiteral("nested"));
    storage.removeAll();
    EXPECT_FALSE(QFileInfo::exists(storage.root()));
    EXPECT_TRUE(QFileInfo(storeRoot()).isDir());
    try {
        storage.removeAll();
        FAIL() << "removed a missing directory";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.errorNumber(), ENOENT);
    }
}

// One file name with its age at the moment of opening, and whether the opening is expected to
// delete it.
struct StaleCase
{
    const char* name;
    std::chrono::seconds age;
    bool purged;
};

class StaleFilePurge : public SharedStorageTest, public ::testing::WithParamInterface<StaleCase>
{
};

TEST_P(StaleFilePurge, OpeningDeletesOnlyStaleCaptureFiles)
{
    const StaleCase& c = GetParam();
    const QString directory = storeRoot() + QLatin1Char('/') + userFolder;
    // The folder is made by hand because the file must already be there when the store opens; the
    // purge under test happens in the constructor.
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString path = directory + QLatin1Char('/') + QString::fromUtf8(c.name);
    writeRaw(path, "{}");
    setAge(path, clock.now(), c.age);

    openStore();
    EXPECT_EQ(QFileInfo::exists(path), !c.purged);
}

// The age limit for captures is exclusive: 901s is deleted, 900s is kept, and a time in the future
// counts as fresh. Lasting files such as preferences stay even at 100,000s. Name matching is
// strict about case and shape, so "capture-1.M4A" and "capture.m4a" stay as well.
INSTANTIATE_TEST_SUITE_P(
    Ages, StaleFilePurge,
    ::testing::Values(StaleCase{"capture-0C6B8C1E-8E8A-4A43-9E7E-2B0B5E3C1D2F.m4a", 901s, true},
                      StaleCase{"capture-0C6B8C1E-8E8A-4A43-9E7E-2B0B5E3C1D2F.m4a", 900s, false},
                      StaleCase{"pending.json", 901s, true}, StaleCase{"pending.json", 900s, false},
                      StaleCase{"capture.json", 901s, true}, StaleCase{"delivery.json", 901s, true},
                      StaleCase{"text-pending.json", 901s, true}, StaleCase{"capture.json", -60s, false},
                      StaleCase{"command.json", 100'000s, false}, StaleCase{"cache.json", 100'000s, false},
                      StaleCase{"preferences.json", 100'000s, false},
                      StaleCase{"onboarding-practice.json", 100'000s, false}, StaleCase{"cache.lock", 100'000s, false},
                      StaleCase{"capture-1.wav", 100'000s, false}, StaleCase{"capture.m4a", 100'000s, false},
                      StaleCase{"capture-1.M4A", 100'000s, false},
                      // Temporaries that a writer which died left: those of records written without a lock
                      // once older than any write takes, those of the cache's files (written only under
                      // "cache.lock", free here) at any age. Names not of the writer's making stay.
                      StaleCase{".capture.json.Ab3xYz", 601s, true}, StaleCase{".capture.json.Ab3xYz", 599s, false},
                      StaleCase{".command.json.000000", 601s, true}, StaleCase{".cache.json.Ab3xYz", 0s, true},
                      StaleCase{".preferences.json.Ab3xYz", 0s, true}, StaleCase{".cache.json.Ab3xY", 100'000s, false},
                      StaleCase{".cache.json.Ab3xYz.old", 100'000s, false},
                      StaleCase{".notes.txt.Ab3xYz", 100'000s, false},
                      StaleCase{"cache.json.Ab3xYz", 100'000s, false}));

TEST_F(SharedStorageTest, WrittenRecordReadsBackAndIsOwnerOnly)
{
    const InputSharedStorage storage = openStore();
    storage.write(Note{QStringLiteral("héllo")}, QStringLiteral("cache.json"));
    EXPECT_EQ(readRaw(storage.filePath(QStringLiteral("cache.json"))), QByteArray(R"({"text":"héllo"})"));
    EXPECT_EQ(modeOf(storage.filePath(QStringLiteral("cache.json"))), 0600u);
    const std::optional<Note> note = storage.read<Note>(QStringLiteral("cache.json"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text, QStringLiteral("héllo"));
    // Hidden entries are included because the writer's temporaries begin with a dot and a plain
    // listing would miss them.
    EXPECT_EQ(QDir(storage.root()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "a temporary file was left";
}

TEST_F(SharedStorageTest, FileOfExactlyTheLimitIsReadAndWrittenAndOneByteMoreIsNot)
{
    const InputSharedStorage storage = openStore();
    const QString name = QStringLiteral("cache.json");
    // Each 'a' is one byte in UTF-8, so the text plus the 11 bytes of JSON around it comes to
    // exactly the maximum.
    const QString exact(static_cast<qsizetype>(InputSharedStorage::maximumFileSize - 11), QLatin1Char('a'));

    storage.write(Note{exact}, name);
    EXPECT_EQ(QFileInfo(storage.filePath(name)).size(), InputSharedStorage::maximumFileSize);
    ASSERT_TRUE(storage.read<Note>(name));
    EXPECT_EQ(storage.read<Note>(name)->text.size(), exact.size());

    try {
        storage.write(Note{exact + QLatin1Char('b')}, name);
        FAIL() << "wrote past the limit";
    } catch (const InputFailure& failure) {
        EXPECT_EQ(failure.code, QStringLiteral("INPUT_STORAGE_FULL"));
        // Only the code may be set: a single optional field with a value would make the whole
        // expression true.
        EXPECT_FALSE(failure.message || failure.status || failure.requestID || failure.reason || failure.errorCode);
    }
    EXPECT_EQ(storage.read<Note>(name)->text.size(), exact.size()) << "the old file changed";

    // A file grown past the limit by someone else reads as absent.
    writeRaw(storage.filePath(name),
             R"({"text":")" + QByteArray(InputSharedStorage::maximumFileSize - 10, 'a') + R"("})");
    EXPECT_FALSE(storage.read<Note>(name));
}

TEST_F(SharedStorageTest, UnreadableContentReadsAsNothing)
{
    const InputSharedStorage storage = openStore();
    const QString name = QStringLiteral("capture.json");
    EXPECT_FALSE(storage.read<Note>(name)) << "missing file";
    // In order: cut-off JSON, a member of the wrong type, an array, a null and an empty file. Each
    // must come back as no value, not as an exception, so callers can treat damage like absence.
    for (const QByteArray& content : {QByteArray("{\"text\":"), QByteArray("{\"text\":5}"), QByteArray("[1,2]"),
                                      QByteArray("null"), QByteArray()}) {
        writeRaw(storage.filePath(name), content);
        EXPECT_FALSE(storage.read<Note>(name)) << content.constData();
    }
}

TEST_F(SharedStorageTest, FailedWriteLeavesTheOldFileWhole)
{
    const InputSharedStorage storage = openStore();
    const QString name = QStringLiteral("cache.json");
    storage.write(Note{QStringLiteral("old")}, name);

    // A number JSON has no form for fails in the encoder, before anything is written.
    storage.write(Reading{1.5}, QStringLiteral("reading.json"));
    EXPECT_THROW(storage.write(Reading{std::numeric_limits<double>::quiet_NaN()}, QStringLiteral("reading.json")),
                 InputEncodingError);
    EXPECT_THROW(storage.write(Reading{std::numeric_limits<double>::infinity()}, QStringLiteral("reading.json")),
                 InputEncodingError);
    EXPECT_EQ(storage.read<Reading>(QStringLiteral("reading.json"))->value, 1.5);

    // A disk that fills up half way through: the file-size limit stands in for it (root ignores
    // permissions, not this limit).
    std::signal(SIGXFSZ, SIG_IGN);
    // Ignoring the signal makes an oversized write return EFBIG instead of killing the process.
    // Only the soft limit is lowered, since a process may raise that again up to the hard limit
    // without privileges.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // A flag is used where other tests call FAIL(), which would return at once and leave the
    // 4096-byte limit in force for the rest of the process.
    bool threw = false;
    try {
        // The record encodes to 10,011 bytes, well over 4096, so the failure comes while writing
        // and not from the store's own size check.
        storage.write(Note{QString(10'000, QLatin1Char('n'))}, name);
    } catch (const FileSystemError& error) {
        threw = true;
        EXPECT_EQ(error.errorNumber(), EFBIG);
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(threw);
    EXPECT_EQ(storage.read<Note>(name)->text, QStringLiteral("old"));
    // The two files are the cache and the reading; a third would be the temporary of the failed
    // write.
    EXPECT_EQ(QDir(storage.root()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "a temporary file was left";
}

// The writer of a watched file posts its channel itself (the helper process does, for the command);
// the store writes files and nothing else, whatever their names.
TEST_F(SharedStorageTest, WritingAFilePostsNoSignal)
{
    // Without a working bus no signal could arrive, and a count of zero commands would prove
    // nothing.
    ASSERT_TRUE(InputSignal::Hub::shared().isObserving());
    int commands = 0;
    int captures = 0;
    const InputSignal commandToken(InputSignal::Channel::command, [&] { ++commands; });
    const InputSignal captureToken(InputSignal::Channel::capture, [&] { ++captures; });
    const InputSharedStorage storage = openStore();

    storage.write(Note{QStringLiteral("start")}, QStringLiteral("command.json"));
    storage.write(Note{QStringLiteral("x")}, QStringLiteral("capture.json"));
    // A signal posted after the writes arrives after anything they could have posted.
    InputSignal::post(InputSignal::Channel::capture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return captures == 1; }, 5000));
    EXPECT_EQ(commands, 0);
}

TEST_F(SharedStorageTest, CommandSignalPostedOnAWorkerThreadArrives)
{
    int commands = 0;
    const InputSignal token(InputSignal::Channel::command, [&] { ++commands; });
    const InputSharedStorage storage = openStore();
    // The file is written before its signal is posted, so a receiver that reads on arrival finds
    // the new content. The lambda borrows the local store by reference, so the task has to be
    // awaited before this scope ends.
    awaitTask(Background::run([&] {
        storage.write(Note{QStringLiteral("start")}, QStringLiteral("command.json"));
        InputSignal::post(InputSignal::Channel::command);
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return commands == 1; }, 5000));
}

} // namespace
