#include "core/AtomicFile.h"

#include "core/FileSystemError.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class AtomicFileMode : public ::testing::TestWithParam<mode_t>
{
};

// Whatever the creation mask, the file is the owner's to read and write and nobody else's: a wide
// mask must not open it to others, a narrow one must not lock the owner's later runs out.
TEST_P(AtomicFileMode, TheFileIsExactlyOwnerReadWrite)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("record.json"));
    const mode_t saved = ::umask(GetParam());
    const auto restore = qScopeGuard([saved] { ::umask(saved); });

    AtomicFile::write("first", target);
    AtomicFile::write("second", target);

    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(contents(target), "second");
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("record.json")});
}

INSTANTIATE_TEST_SUITE_P(Masks, AtomicFileMode, ::testing::Values(mode_t{0}, mode_t{022}, mode_t{077}, mode_t{0277}));

// A write that the disk cuts short (here: by the process's file size limit, after the first bytes
// went in) leaves the target as it was and no half-written temporary behind.
TEST(AtomicFile, AWriteCutShortLeavesTheTargetAsItWasAndNoTemporary)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("record.json"));
    AtomicFile::write("kept", target);

    rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const rlimit small{4096, saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    const auto restore = qScopeGuard([&] {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, signal);
    });

    try {
        AtomicFile::write(QByteArray(64 * 1024, 'x'), target);
        FAIL() << "the write went through";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.operation(), QStringLiteral("write"));
        EXPECT_EQ(error.errorNumber(), EFBIG);
        EXPECT_EQ(error.path(), target);
    }
    EXPECT_EQ(contents(target), "kept");
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("record.json")});
}
