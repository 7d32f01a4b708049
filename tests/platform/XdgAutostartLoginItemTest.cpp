/*
 * Checks a login item that is kept as a desktop entry in an autostart folder: registering writes
 * the entry, unregistering removes it, and status() tells which state it is in. The tests work in
 * temporary folders, so the user's own autostart entries are not touched. For awkward paths the
 * entry is read back through GLib, and its Exec value must come out as one argument, the program's
 * path.
 */
#include "platform/linux/XdgAutostartLoginItem.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <glib.h>
#include <gtest/gtest.h>

namespace {

// The program the desktop would start for the entry: its Exec value unescaped as a key file string,
// field codes left out ("%%" is a literal percent sign), then split into arguments.
QStringList startedArguments(const QString& entryPath)
{
    GKeyFile* file = g_key_file_new();
    QStringList arguments;
    if (g_key_file_load_from_file(file, QFile::encodeName(entryPath).constData(), G_KEY_FILE_NONE, nullptr)) {
        // Undoes the first of two layers, the key file escapes; g_shell_parse_argv() below undoes
        // the quoting. A backslash inside double quotes therefore stands as four in the file, two
        // after this call and one in the argument.
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        // A missing Exec becomes empty text, which g_shell_parse_argv() refuses, so the result is
        // an empty list.
        const QByteArray withoutCodes = QByteArray(exec ? exec : "").replace("%%", "%");
        g_free(exec);
        gint count = 0;
        gchar** argv = nullptr;
        // On failure argv stays null, so it is freed only on success.
        if (g_shell_parse_argv(withoutCodes.constData(), &count, &argv, nullptr)) {
            for (gint i = 0; i < count; ++i) {
                arguments << QString::fromUtf8(argv[i]);
            }
            g_strfreev(argv);
        }
    }
    g_key_file_free(file);
    return arguments;
}

class XdgAutostartLoginItemTest : public ::testing::TestWithParam<const char*>
{
protected:
    // Makes a script its owner may execute. The tests compare its path and do not run it.
    QString makeProgram(const QString& name)
    {
        const QString path = folder.filePath(name);
        QFile program(path);
        EXPECT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir folder;
};

// Paths with the characters a desktop entry, a quoted argument or a shell would otherwise read.
TEST_P(XdgAutostartLoginItemTest, RegisteredEntryStartsExactlyTheProgram)
{
    const QString program = makeProgram(QString::fromUtf8(GetParam()));
    // The autostart folder does not exist yet, so registerItem() has to make it.
    XdgAutostartLoginItem item(QStringLiteral("quibrel"), QStringLiteral("Quibrel"), program,
                               folder.filePath(QStringLiteral("autostart")));
    ASSERT_EQ(item.status(), LoginItemService::Status::notRegistered);

    QString error;
    ASSERT_TRUE(item.registerItem(&error)) << error.toStdString();

    EXPECT_EQ(item.status(), LoginItemService::Status::enabled);
    // A list of one: a space or quote that split the path would give more arguments, or others.
    EXPECT_EQ(startedArguments(item.entryPath()), QStringList{program});
}

// The names hold spaces, quotes, a variable, backticks, a backslash, percent signs and a
// semicolon. "100% %f" has to stand as "100%% %%f" in the entry to come back unchanged.
INSTANTIATE_TEST_SUITE_P(Paths, XdgAutostartLoginItemTest,
                         ::testing::Values("quibrel", "my apps quibrel", "say \"hi\"", "cost $HOME `id`", "back\\slash",
                                           "100% %f", "it's; rm -rf x"));

TEST(XdgAutostartLoginItem, UnregisterRemovesTheEntryAndIsHarmlessTwice)
{
    QTemporaryDir folder;
    XdgAutostartLoginItem item(QStringLiteral("quibrel"), QStringLiteral("Quibrel"), QStringLiteral("/bin/sh"),
                               folder.filePath(QStringLiteral("autostart")));
    QString error;
    ASSERT_TRUE(item.registerItem(&error));
    ASSERT_TRUE(item.unregisterItem(&error));
    EXPECT_FALSE(QFileInfo::exists(item.entryPath()));
    EXPECT_EQ(item.status(), LoginItemService::Status::notRegistered);
    // The entry is already gone, and that still counts as success.
    EXPECT_TRUE(item.unregisterItem(&error));
}

TEST(XdgAutostartLoginItem, AnEntryTheDesktopTurnedOffReadsAsNotRegistered)
{
    QTemporaryDir folder;
    // The folder exists here, so the test can write the entry itself without registering first.
    XdgAutostartLoginItem item(QStringLiteral("quibrel"), QStringLiteral("Quibrel"), QStringLiteral("/bin/sh"),
                               folder.path());
    for (const QByteArray& off : {QByteArray("Hidden=true"), QByteArray("X-GNOME-Autostart-enabled=false")}) {
        QFile entry(item.entryPath());
        // Truncated, so that the second round holds only its own key and not the Hidden line of
        // the first.
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
        entry.write("[Desktop Entry]\nType=Application\nExec=/bin/sh\n" + off + "\n");
        entry.close();
        EXPECT_EQ(item.status(), LoginItemService::Status::notRegistered) << off.constData();
    }
}

TEST(XdgAutostartLoginItem, AMissingProgramIsNotRegisteredAndSaysWhy)
{
    QTemporaryDir folder;
    XdgAutostartLoginItem item(QStringLiteral("quibrel"), QStringLiteral("Quibrel"),
                               folder.filePath(QStringLiteral("gone")), folder.path());
    // A missing program has a status of its own, apart from a program that is merely not
    // registered.
    EXPECT_EQ(item.status(), LoginItemService::Status::notFound);
    QString error;
    EXPECT_FALSE(item.registerItem(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("Quibrel")));
    EXPECT_FALSE(QFileInfo::exists(item.entryPath()));
}

TEST(XdgAutostartLoginItem, AFolderThatCannotBeMadeFailsWithAMessage)
{
    QTemporaryDir folder;
    // A plain file where the folder should be stops even root, which missing permissions would
    // not.
    QFile blocker(folder.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostartLoginItem item(QStringLiteral("quibrel"), QStringLiteral("Quibrel"), QStringLiteral("/bin/sh"),
                               blocker.fileName());
    QString error;
    EXPECT_FALSE(item.registerItem(&error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
