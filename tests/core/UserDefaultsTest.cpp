/*
 * Checks how the settings file is protected and how a Boolean is read from it. The tests work on
 * real files in temporary directories: file modes are read back with stat(), and stored lines are
 * written by hand so that QSettings has to parse them from disk.
 */
#include "core/UserDefaults.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Returns the permission bits without the file type, or 0 when stat() fails, so a missing file
// cannot match an expected mode such as 0600.
mode_t userDefaultsTestModeOf(const QString& path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

// The defaults hold the account's label and the user's figures: their file stays the owner's alone
// through every rewrite.
TEST(UserDefaults, TheSettingsFileStaysOwnerOnlyThroughRewrites)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("config/Quibrel/Quibrel.conf"));
    // Neither the file nor its folders exist yet, so the call has to create them: the file with
    // 0600 and its folder with 0700.
    ASSERT_TRUE(UserDefaults::restrictToOwner(path));
    EXPECT_EQ(userDefaultsTestModeOf(path), 0600u);
    EXPECT_EQ(userDefaultsTestModeOf(directory.filePath(QStringLiteral("config/Quibrel"))), 0700u);

    for (int i = 0; i < 2; ++i) {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("accountLabel"), QStringLiteral("someone@example.com"));
        // The value differs in each round, so the second sync() has a change to write to a file
        // that QSettings has already written once.
        settings.setValue(QStringLiteral("round"), i);
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
        EXPECT_EQ(userDefaultsTestModeOf(path), 0600u) << "after write " << i;
    }
}

TEST(UserDefaults, AFileOfAnotherModeIsMadeOwnerOnly)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("Quibrel.conf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // chmod() is not subject to the umask, unlike the creation of the file, so the starting mode
    // is exactly 0644 on any machine.
    file.close();
    ::chmod(QFile::encodeName(path).constData(), 0644);
    ASSERT_TRUE(UserDefaults::restrictToOwner(path));
    EXPECT_EQ(userDefaultsTestModeOf(path), 0600u);
}

struct StoredBoolean
{
    const char* name;
    QByteArray line;
    // Empty when the line must not be read as a Boolean, which is a different answer from false.
    std::optional<bool> value;
};

class UserDefaultsBoolean : public ::testing::TestWithParam<StoredBoolean>
{
};

// A Boolean is stored as the text "true" or "false"; any other value is no Boolean.
TEST_P(UserDefaultsBoolean, ReadsOnlyWhatABooleanIsStoredAs)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("defaults.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // QSettings reads keys of the [General] section without a group prefix, so the line is found
    // under plain "key".
    file.write("[General]\n" + GetParam().line + "\n");
    file.close();
    const QSettings settings(path, QSettings::IniFormat);
    EXPECT_EQ(UserDefaults::boolean(settings, u"key"), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Values, UserDefaultsBoolean,
                         ::testing::Values(StoredBoolean{"true", "key=true", true},
                                           StoredBoolean{"false", "key=false", false},
                                           StoredBoolean{"absent", "other=true", std::nullopt},
                                           StoredBoolean{"text", "key=yes", std::nullopt},
                                           StoredBoolean{"number", "key=1", std::nullopt},
                                           StoredBoolean{"capitalised", "key=True", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UserDefaults, ABooleanWrittenInThisRunReadsAsOne)
{
    QTemporaryDir directory;
    QSettings settings(directory.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("key"), false);
    // Before a reload the settings still hold a real Boolean, not the text "false", so the reader
    // has to accept both forms. An empty result would not equal false here.
    EXPECT_EQ(UserDefaults::boolean(settings, u"key"), false);
}
