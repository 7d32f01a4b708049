/*
 * Puts archives built in memory through UpdateArchive::verify and UpdateArchive::extract, and
 * checks what is accepted, what lands on disk and which error code a refusal carries. A test makes
 * bytes with makeArchive, writes them with save into a temporary folder of its own, and has them
 * unpacked into a staging folder below it. errorCode turns a thrown UpdateError into a number,
 * with 0 for a call that threw nothing. The tests for stray files list the whole folder before and
 * after the call, so everything the test itself writes must be in place before the first listing.
 * Two further tests make a library unavailable for the length of a scope.
 */
#include "updates/UpdateArchive.h"

#include "updates/ArchiveLibrary.h"
#include "updates/SodiumLibrary.h"
#include "updates/UpdateError.h"

#include "support/LogCapture.h"

#include "UpdateTestFiles.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Kind = ArchiveEntry::Kind;

// gtest builds a new fixture for every test, so no folder, archive or key pair is carried from one
// test to the next.
class UpdateArchiveTest : public ::testing::Test
{
protected:
    // The archive written into the test folder; gives its path.
    QString save(const QByteArray& bytes, const QString& name = QStringLiteral("update.tar.gz"))
    {
        // Opening with WriteOnly truncates, so saving twice under one name replaces the first
        // archive. A test that needs two archives at once has to give the second its own name.
        const QString path = root.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file object closes on return and flushes its buffer, so the caller can open the path
        // at once.
        return path;
    }

    // mkpath also succeeds when the folder exists, so this can be called repeatedly and gives the
    // same path. Call it before taking a listing with everything(), or the staging folders
    // themselves would count as new.
    QString destination()
    {
        const QString path = root.filePath(QStringLiteral("staging/unpacked"));
        QDir().mkpath(path);
        return path;
    }

    // Every path under the test folder, relative to it: nothing may appear outside the destination.
    QStringList everything() const
    {
        QStringList paths;
        // Hidden and System bring in dot files, pipes and links whose target is missing, which a
        // plain listing would leave out. Links are listed but not followed, as FollowSymlinks is
        // not set, so a link pointing upwards cannot send the walk outside or round in circles.
        QDirIterator walk(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            paths << QDir(root.path()).relativeFilePath(walk.next());
        }
        // Directory order is not fixed; sorted lists can be compared with one another as a whole.
        paths.sort();
        return paths;
    }

    // Removed with all its contents when the fixture is destroyed.
    QTemporaryDir root;
    SigningKey key = SigningKey::make();
};

// Gives the code of the UpdateError that the work threw, or 0 when it returned normally. The
// domain is checked on the way, so a matching number from another domain still fails the test. An
// exception of another type is not caught here and fails the test by itself.
int errorCode(const std::function<void()>& work)
{
    try {
        work();
    } catch (const UpdateError& error) {
        EXPECT_EQ(error.domain, UpdateError::frameworkDomain.toString());
        return error.code;
    }
    return 0;
}

TEST_F(UpdateArchiveTest, AcceptsOnlyTheSignedArchiveOfTheAnnouncedLength)
{
    const QByteArray bytes = makeArchive({ArchiveEntry::file("1.0/bin/quibrel", "program", 0755)});
    const QString path = save(bytes);
    const QByteArray signature = key.sign(bytes);
    // The path stays the same while length, signature and public key vary, so each refusal below
    // comes from the one argument that differs from the accepted call.
    const auto verify = [&](quint64 length, const QByteArray& signed_, const QByteArray& publicKey) {
        return errorCode([&] { UpdateArchive::verify(path, length, signed_, publicKey); });
    };

    // The accepted call comes first: without it, the refusals below would also pass if verify
    // rejected everything.
    EXPECT_EQ(verify(quint64(bytes.size()), signature, key.publicKey), 0);
    EXPECT_EQ(verify(quint64(bytes.size()) + 1, signature, key.publicKey), UpdateError::archiveRejected);
    EXPECT_EQ(verify(quint64(bytes.size()) - 1, signature, key.publicKey), UpdateError::archiveRejected);
    // A genuine signature by the right key, but over one byte more than the file holds.
    EXPECT_EQ(verify(quint64(bytes.size()), key.sign(bytes + "x"), key.publicKey), UpdateError::archiveRejected);
    EXPECT_EQ(verify(quint64(bytes.size()), signature, SigningKey::make().publicKey), UpdateError::archiveRejected);
    // An Ed25519 signature has 64 bytes; this one is a byte short.
    EXPECT_EQ(verify(quint64(bytes.size()), signature.left(63), key.publicKey), UpdateError::archiveRejected);

    QByteArray changed = bytes;
    // Flips the lowest bit of the middle byte. The length stays right, so only the signature check
    // can notice the change. The copy detaches on writing, which leaves the original bytes as they
    // were.
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x01);
    const QString changedPath = save(changed, QStringLiteral("changed.tar.gz"));
    EXPECT_EQ(errorCode([&] { UpdateArchive::verify(changedPath, quint64(changed.size()), signature, key.publicKey); }),
              UpdateError::archiveRejected);
}

// The length is the whole file's: bytes after the signed archive are refused, though the bytes the
// signature covers are all there and match it.
TEST_F(UpdateArchiveTest, RefusesBytesAppendedAfterTheSignedArchive)
{
    const QByteArray bytes = makeArchive({ArchiveEntry::file("1.0/bin/quibrel", "program", 0755)});
    const QByteArray signature = key.sign(bytes);
    // One byte is the smallest possible excess; the 4096 zero bytes look like the padding that
    // often follows a tar archive. The announced length stays that of the signed part in both
    // rounds.
    for (const QByteArray& extra : {QByteArray("x"), QByteArray(4096, '\0')}) {
        const QString path = save(bytes + extra, QStringLiteral("longer.tar.gz"));
        EXPECT_EQ(errorCode([&] { UpdateArchive::verify(path, quint64(bytes.size()), signature, key.publicKey); }),
                  UpdateError::archiveRejected)
            << extra.size() << " bytes appended";
    }
}

TEST_F(UpdateArchiveTest, UnpacksFoldersFilesAndInnerLinksWithSafeModes)
{
    // The folders bin and lib have no entries of their own, so unpacking has to create them. The
    // path starting with "./" must land in the same 1.0 folder as the others. The target
    // "lib/../lib" contains ".." but resolves to 1.0/lib, which shows that links are judged by
    // where they lead and not by the mere presence of "..".
    const QString good = save(makeArchive({
        ArchiveEntry::folder("1.0/"),
        ArchiveEntry::file("1.0/bin/quibrel", "program", 04775),
        ArchiveEntry::file("./1.0/lib/libquibrel.so.1", QByteArray(300'000, 'q'), 0664),
        ArchiveEntry::link("1.0/lib/libquibrel.so", "libquibrel.so.1"),
        ArchiveEntry::link("1.0/share", "lib/../lib"),
    }));
    std::vector<double> progress;
    UpdateArchive::extract(good, destination(), QStringLiteral("1.0"),
                           [&progress](double share) { progress.push_back(share); });

    const QString top = destination() + QStringLiteral("/1.0");
    QFile program(top + QStringLiteral("/bin/quibrel"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), QByteArray("program"));
    // The word struct is needed here, because stat is also the name of a function.
    struct stat status
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(program.fileName()).constData(), &status), 0);
    // The mask keeps the permission, set-id and sticky bits and drops the file type. The entry's
    // 04775 becomes 0755: the set-user bit and the group's write bit are gone. In the same way
    // 0664 becomes 0644 below.
    EXPECT_EQ(status.st_mode & 07777, 0755U) << "no set-user bit, no group write";
    ASSERT_EQ(::stat(QFile::encodeName(top + QStringLiteral("/lib/libquibrel.so.1")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644U);
    EXPECT_EQ(status.st_size, 300'000);
    EXPECT_EQ(linkTarget(top + QStringLiteral("/lib/libquibrel.so")), QStringLiteral("libquibrel.so.1"));
    // Reached through the link "share", so this also proves that the link resolves to the lib
    // folder.
    EXPECT_TRUE(QFileInfo(top + QStringLiteral("/share/libquibrel.so.1")).isFile());

    ASSERT_FALSE(progress.empty());
    // The last report must be exactly 1.0; the check after it lets a value repeat but not fall.
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

struct HostileCase
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    // May hold the marker @ROOT@ in a path or in data; the test replaces it before the archive is
    // built.
    std::vector<ArchiveEntry> entries;
};

class UpdateArchiveHostileTest : public UpdateArchiveTest, public ::testing::WithParamInterface<HostileCase>
{
};

TEST_P(UpdateArchiveHostileTest, RefusesTheArchiveAndWritesNothingOutside)
{
    // A copy, because the parameter is const and shared. The marker can only be replaced here: the
    // table of cases is built before any test folder exists.
    std::vector<ArchiveEntry> entries = GetParam().entries;
    for (ArchiveEntry& entry : entries) {
        // Absolute paths point into the test's own folder.
        entry.path.replace("@ROOT@", QFile::encodeName(root.path()));
        entry.data.replace("@ROOT@", QFile::encodeName(root.path()));
    }
    const QString path = save(makeArchive(entries));
    const QString into = destination();
    // Taken after the archive and the staging folder were made, so both count as already present.
    const QStringList before = everything();

    EXPECT_EQ(errorCode([&] { UpdateArchive::extract(path, into, QStringLiteral("1.0")); }), UpdateError::unpackFailed);
    // Extraction may stop halfway, so remains under staging/unpacked/1.0 are allowed. A new path
    // elsewhere, such as "escape" in the test folder, is reported by name.
    for (const QString& entry : everything()) {
        EXPECT_TRUE(before.contains(entry) || entry.startsWith(QStringLiteral("staging/unpacked/1.0")))
            << qPrintable(entry);
    }
}

// Two cases need tracing. From 1.0/lib, "../../.." climbs to 1.0, to unpacked and on to staging.
// From 1.0/sub, "../self/.." seems to end in 1.0 when names are merely cancelled out, but "self"
// points to 1.0 itself, so the last step really leads to unpacked. An archive with no entries is
// refused too, since it brings no version folder.
INSTANTIATE_TEST_SUITE_P(
    UpdateArchive, UpdateArchiveHostileTest,
    ::testing::Values(
        HostileCase{"DotDotPart", {ArchiveEntry::file("1.0/../escape", "x")}},
        HostileCase{"DotDotAtTheStart", {ArchiveEntry::file("../escape", "x")}},
        HostileCase{"AbsolutePath", {ArchiveEntry::file("@ROOT@/escape", "x")}},
        // Below the version's folder once its leading "/" is dropped: refused for being absolute.
        HostileCase{"AbsolutePathInsideTheVersionsFolder",
                    {ArchiveEntry::folder("1.0/"), ArchiveEntry::file("/1.0/x", "x")}},
        HostileCase{"LinkToAnAbsolutePath", {ArchiveEntry::link("1.0/escape", "@ROOT@")}},
        HostileCase{"LinkLeavingTheFolder", {ArchiveEntry::link("1.0/lib/escape", "../../..")}},
        HostileCase{"LinkLeavingThroughAnotherLink",
                    {ArchiveEntry::link("1.0/self", "."), ArchiveEntry::folder("1.0/sub"),
                     ArchiveEntry::link("1.0/sub/escape", "../self/..")}},
        HostileCase{"FileThroughALink",
                    {ArchiveEntry::folder("1.0/real"), ArchiveEntry::link("1.0/alias", "real"),
                     ArchiveEntry::file("1.0/alias/file", "x")}},
        HostileCase{"HardLink",
                    {ArchiveEntry::file("1.0/a", "x"), ArchiveEntry{"1.0/b", Kind::hardLink, "1.0/a", 0644}}},
        HostileCase{"SecondEntryOfOneName", {ArchiveEntry::file("1.0/a", "x"), ArchiveEntry::file("1.0/a", "y")}},
        HostileCase{"Fifo", {ArchiveEntry{"1.0/pipe", Kind::fifo, {}, 0644}}},
        HostileCase{"AnotherVersionsFolder", {ArchiveEntry::file("0.9/bin/quibrel", "old")}},
        HostileCase{"FileInPlaceOfTheFolder", {ArchiveEntry::file("1.0", "x")}}, HostileCase{"NoEntries", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Inside the version's folder means below it, whole names compared: a link that resolves to a
// folder beside it whose name begins with the version is outside.
TEST_F(UpdateArchiveTest, RefusesALinkResolvingToAFolderBesideWhoseNameBeginsWithTheVersion)
{
    const QString into = destination();
    // The folder exists, so the link below would lead to a real place. From 1.0/sub, "../self"
    // resolves to 1.0 and "../1.0x" goes on to unpacked/1.0x, which a plain comparison of the
    // first characters with unpacked/1.0 would take for inside.
    ASSERT_TRUE(QDir(into).mkdir(QStringLiteral("1.0x")));
    // Each target stays inside by its own steps; only through the link "self" does the last one
    // leave the folder.
    const QString path = save(makeArchive({ArchiveEntry::link("1.0/self", "."), ArchiveEntry::folder("1.0/sub"),
                                           ArchiveEntry::link("1.0/sub/beside", "../self/../1.0x")}));

    EXPECT_EQ(errorCode([&] { UpdateArchive::extract(path, into, QStringLiteral("1.0")); }), UpdateError::unpackFailed);
}

TEST_F(UpdateArchiveTest, RefusesAFileThatIsNoArchive)
{
    // The 46 characters repeated 40 times give 1840 bytes, more than a 512-byte tar header, so the
    // file is not refused merely for being too short.
    const QString path = save(QByteArray("this is not a tar file at all, just some words").repeated(40));
    EXPECT_EQ(errorCode([&] { UpdateArchive::extract(path, destination(), QStringLiteral("1.0")); }),
              UpdateError::unpackFailed);
}

// Stands for a system where one of the update's libraries is not installed while it lives.
template <typename Library>
class MissingUpdateLibrary
{
public:
    explicit MissingUpdateLibrary(const char* name) : m_name(name) { Library::setSonameForTesting(name); }
    // Runs at the end of the scope, also when an ASSERT leaves the test early, so later tests do
    // not inherit the replaced name.
    ~MissingUpdateLibrary() { Library::setSonameForTesting({}); }
    // A copy's destructor would end the replacement while the first object still lives.
    MissingUpdateLibrary(const MissingUpdateLibrary&) = delete;
    MissingUpdateLibrary& operator=(const MissingUpdateLibrary&) = delete;

    // Whether a warning named the library.
    bool warned(const LogCapture& logs) const
    {
        const QList<LogCapture::Entry> entries = logs.entries();
        return std::any_of(entries.begin(), entries.end(), [this](const LogCapture::Entry& entry) {
            return entry.type == QtWarningMsg && entry.message.contains(QLatin1String(m_name));
        });
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
};

// An archive whose signature cannot be checked is never taken for a signed one.
TEST_F(UpdateArchiveTest, WithoutTheSignatureLibraryEvenAWellSignedArchiveIsRejected)
{
    const QByteArray bytes = makeArchive({ArchiveEntry::file("1.0/bin/quibrel", "program")});
    const QString path = save(bytes);
    const QByteArray signature = key.sign(bytes);
    const auto verify = [&] {
        return errorCode([&] { UpdateArchive::verify(path, quint64(bytes.size()), signature, key.publicKey); });
    };
    // Shows that the archive passes while the library is there, so the rejections below can only
    // come from its absence.
    ASSERT_EQ(verify(), 0);
    {
        const MissingUpdateLibrary<SodiumLibrary> missing("libquibrel-no-sodium.so.23");
        // Starts after the name was replaced, so the warning has to come from the verify calls
        // themselves.
        LogCapture logs;
        EXPECT_EQ(verify(), UpdateError::archiveRejected);
        EXPECT_EQ(verify(), UpdateError::archiveRejected) << "and again on the next try";
        EXPECT_TRUE(missing.warned(logs));
    }
    EXPECT_EQ(verify(), 0) << "the installed library is opened as before";
}

TEST_F(UpdateArchiveTest, WithoutTheArchiveLibraryNothingIsUnpacked)
{
    const QString path = save(makeArchive({ArchiveEntry::file("1.0/bin/quibrel", "program")}));
    const QString into = destination();
    const QStringList before = everything();
    // Set up only after the archive, the folder and the listing are ready, so that extract is the
    // one step that runs without the library.
    const MissingUpdateLibrary<ArchiveLibrary> missing("libquibrel-no-archive.so.13");
    LogCapture logs;

    EXPECT_EQ(errorCode([&] { UpdateArchive::extract(path, into, QStringLiteral("1.0")); }), UpdateError::unpackFailed);
    // Stricter than the hostile cases: not even the version's folder may have been started.
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(missing.warned(logs));
}

} // namespace
