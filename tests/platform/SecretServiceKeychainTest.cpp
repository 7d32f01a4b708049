/*
 * Checks that the keychain tells a missing item from a keyring that cannot answer: itemNotFound in
 * the first case, unavailable in the second. The fixture's tests use the session's own secret
 * service under a random service name. The tests that need another bus address run in a child
 * process, because the environment and libsecret's connection belong to the whole process, and the
 * child hands its result back as an exit code. The test of a missing library needs no child: it
 * gives the keychain a library name that does not exist.
 */
#include "platform/linux/SecretServiceKeychain.h"

#include "support/LogCapture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>

namespace {

// Runs against the real Secret Service of the test session (an unlocked throwaway keyring).
class SecretServiceKeychainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so no test reports a missing bus as
        // a failure of the keychain.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            GTEST_SKIP() << "no session bus: run inside scripts/test-session";
        }
        // A service name of its own keeps parallel tests apart.
        query.service = QStringLiteral("test.quibrel.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        query.account = QStringLiteral("credentials");
    }
    // Clears what a test that stopped early may have left in the keyring. It asks without an
    // access group, so a test that stores a grouped item removes that item itself.
    void TearDown() override { keychain.remove(query); }

    SecretServiceKeychain keychain;
    Keychain::Query query;
};

TEST_F(SecretServiceKeychainTest, SaveLoadReplaceAndClearRoundTrip)
{
    EXPECT_EQ(keychain.copyMatching(query, true).status, Keychain::Status::itemNotFound);
    // Updating must not create the item; if it did, the add below would answer duplicateItem.
    EXPECT_EQ(keychain.update(query, "x"), Keychain::Status::itemNotFound);

    // The length is given because of the zero byte in the middle: 7 characters of JSON, the zero
    // and the 6 of "binary" make 14. Without it the array would end at the zero, and the test
    // could not show that binary data survives.
    const QByteArray first = QByteArray("{\"a\":1}\0binary", 14);
    ASSERT_EQ(keychain.add(query, first), Keychain::Status::success);
    // A refused add must leave the stored value alone, which the read after it confirms.
    EXPECT_EQ(keychain.add(query, "other"), Keychain::Status::duplicateItem);
    const auto read = keychain.copyMatching(query, true);
    ASSERT_EQ(read.status, Keychain::Status::success);
    EXPECT_EQ(read.data, first);
    // With false only the status is asked for, so the secret itself must not come back.
    EXPECT_TRUE(keychain.copyMatching(query, false).data.isEmpty());

    ASSERT_EQ(keychain.update(query, "second"), Keychain::Status::success);
    EXPECT_EQ(keychain.copyMatching(query, true).data, QByteArray("second"));

    EXPECT_EQ(keychain.remove(query), Keychain::Status::success);
    EXPECT_EQ(keychain.remove(query), Keychain::Status::itemNotFound);
    EXPECT_EQ(keychain.copyMatching(query, true).status, Keychain::Status::itemNotFound);
}

TEST_F(SecretServiceKeychainTest, AccessGroupKeepsItemsApart)
{
    // The queries differ in nothing but the group, so the group alone must keep the items apart.
    Keychain::Query grouped = query;
    grouped.accessGroup = QStringLiteral("TEAM.group");
    ASSERT_EQ(keychain.add(grouped, "grouped"), Keychain::Status::success);
    Keychain::Query otherGroup = query;
    otherGroup.accessGroup = QStringLiteral("OTHER.group");
    EXPECT_EQ(keychain.copyMatching(otherGroup, true).status, Keychain::Status::itemNotFound);
    EXPECT_EQ(keychain.copyMatching(grouped, true).data, QByteArray("grouped"));
    keychain.remove(grouped);
}

// Asks a secret service that cannot be reached; exits 0 when every call says unavailable.
[[noreturn]] void askUnreachableService()
{
    // Set before the first keychain call, since the address is read when the connection is made.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quibrel-no-bus");
    SecretServiceKeychain keychain;
    const Keychain::Query query{QStringLiteral("test.quibrel.unreachable"), QStringLiteral("credentials"), {}};
    const bool unavailable = keychain.copyMatching(query, true).status == Keychain::Status::unavailable &&
                             keychain.add(query, "x") == Keychain::Status::unavailable &&
                             keychain.remove(query) == Keychain::Status::unavailable;
    // _Exit runs no destructors or exit handlers, so nothing at the end of the process can change
    // the code.
    std::_Exit(unavailable ? 0 : 1);
}

TEST(SecretServiceUnavailableDeathTest, UnreachableServiceIsUnavailableNotMissing)
{
    // In a fresh child process, so that the connection libsecret keeps for this process is not
    // the one tested.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(askUnreachableService(), ::testing::ExitedWithCode(0), "");
}

bool secretServiceKeychainTestMapped(const char* library)
{
    // The kernel lists mapped files there by path, so part of a name is enough: "libsecret-1.so"
    // also finds "libsecret-1.so.0". A list that cannot be opened counts as not mapped.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// libsecret and GIO, which only libsecret brings, are not mapped at start: the first call opens them.
TEST_F(SecretServiceKeychainTest, LibsecretIsOpenedByTheFirstCallNotBefore)
{
    if (secretServiceKeychainTestMapped("libsecret-1.so")) {
        GTEST_SKIP() << "an earlier test of this process opened libsecret";
    }
    // Constructing a keychain must not open the library; the fixture has already made one of its
    // own as well.
    const SecretServiceKeychain unused;
    EXPECT_FALSE(secretServiceKeychainTestMapped("libsecret-1.so"));
    EXPECT_FALSE(secretServiceKeychainTestMapped("libgio-2.0.so"));
    EXPECT_EQ(keychain.copyMatching(query, true).status, Keychain::Status::itemNotFound);
    EXPECT_TRUE(secretServiceKeychainTestMapped("libsecret-1.so"));
    EXPECT_TRUE(secretServiceKeychainTestMapped("libgio-2.0.so"));
}

// A desktop without libsecret: every call answers as an unreachable keyring does, and one warning
// line names the library however often it is asked.
TEST(SecretServiceUnavailableTest, WithoutLibsecretEveryCallIsUnavailableWithOneWarningNamingIt)
{
    // The random part makes sure that no machine has a library of this name.
    const std::string missing =
        "libsecret-not-installed-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".so.0";
    const LogCapture log;
    SecretServiceKeychain keychain(missing);
    const Keychain::Query query{QStringLiteral("test.quibrel.nolibrary"), QStringLiteral("credentials"), {}};
    // Two rounds of five calls make ten failures, against the single warning expected below.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(keychain.copyMatching(query, true).status, Keychain::Status::unavailable);
        EXPECT_EQ(keychain.copyMatching(query, false).status, Keychain::Status::unavailable);
        EXPECT_EQ(keychain.add(query, "x"), Keychain::Status::unavailable);
        EXPECT_EQ(keychain.update(query, "x"), Keychain::Status::unavailable);
        EXPECT_EQ(keychain.remove(query), Keychain::Status::unavailable);
    }
    const QStringList warnings = log.messages(QStringLiteral("app.quibrel.platform.secret"));
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings.front().contains(QString::fromStdString(missing))) << warnings.front().toStdString();
}

// Exit codes of the locked-keyring child, so that a failure says which step went wrong.
enum LockedKeyringExit
{
    // Zero is the one code the parent test accepts; each other value stands for the step that
    // stopped the child.
    lockedItemUnavailable = 0,
    noPrivateBus = 2,
    noKeyring = 3,
    notAdded = 4,
    notLocked = 5,
    lockedItemNotUnavailable = 6,
};

// Starts a bus and a keyring of its own (no display, so no unlock prompt can be shown), stores an
// item, locks the keyring and asks again: the item exists but cannot be read.
[[noreturn]] void askLockedKeyring()
{
    const QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Otherwise the new daemon hands the unlock to the test session's keyring and leaves.
    environment.remove(QStringLiteral("GNOME_KEYRING_CONTROL"));
    // With home, data and runtime folders in the temporary folder, the new keyring neither finds
    // nor changes the files of the session's own.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("share")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());

    QProcess bus;
    bus.setProcessEnvironment(environment);
    // Runs in the new process before the daemon starts and asks the kernel to send it SIGTERM when
    // its parent dies. _Exit skips the QProcess destructors, so without this the daemon would
    // outlive the test.
    bus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // The bus prints its address on standard output, where it is read below; --nofork keeps the
    // daemon the direct child that the death signal applies to.
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!bus.waitForStarted(5000) || !bus.waitForReadyRead(5000)) {
        std::_Exit(noPrivateBus);
    }
    // The line ends in a newline, which must not become part of the address.
    const QByteArray address = bus.readLine().trimmed();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));
    // The address goes to two places: the environment passed to the keyring daemon, and this
    // process, whose keychain must reach the same bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    QProcess keyring;
    keyring.setProcessEnvironment(environment);
    keyring.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    keyring.start(QStringLiteral("gnome-keyring-daemon"),
                  {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!keyring.waitForStarted(5000)) {
        std::_Exit(noKeyring);
    }
    keyring.write("throwaway-locked-keyring");
    keyring.waitForBytesWritten(5000); // there is no event loop to flush it
    // The daemon reads the password up to the end of its input, so it goes on only once the
    // channel is closed.
    keyring.closeWriteChannel();
    // A named connection to the private bus; the shared session connection is not used, so the
    // wait and the lock call surely reach this keyring.
    QDBusConnection connection = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("locking"));
    const QDeadlineTimer deadline(10000);
    // A started process has not necessarily claimed its name on the bus yet, so the name is polled
    // every 50 ms for up to ten seconds.
    while (!connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))) {
        if (deadline.hasExpired()) {
            std::_Exit(noKeyring);
        }
        QThread::msleep(50);
    }

    SecretServiceKeychain keychain;
    const Keychain::Query query{QStringLiteral("test.quibrel.locked"), QStringLiteral("credentials"), {}};
    // Stored while the keyring is still unlocked. Without a stored item the answers below would
    // say nothing about an item that exists but is locked.
    if (keychain.add(query, "secret") != Keychain::Status::success) {
        std::_Exit(notAdded);
    }
    QDBusMessage lock = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    // Lock takes a list of object paths; the list here holds only the login collection.
    lock << QVariant::fromValue(
        QList<QDBusObjectPath>{QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))});
    if (connection.call(lock).type() != QDBusMessage::ReplyMessage) {
        std::_Exit(notLocked);
    }

    // Each call has a wrong answer to avoid: itemNotFound would make a caller believe that nothing
    // is stored, and duplicateItem or success from add would claim knowledge of a keyring that is
    // closed.
    const bool unavailable = keychain.copyMatching(query, true).status == Keychain::Status::unavailable &&
                             keychain.copyMatching(query, false).status == Keychain::Status::unavailable &&
                             keychain.update(query, "other") == Keychain::Status::unavailable &&
                             keychain.add(query, "other") == Keychain::Status::unavailable;
    std::_Exit(unavailable ? lockedItemUnavailable : lockedItemNotUnavailable);
}

TEST(SecretServiceUnavailableDeathTest, LockedItemIsUnavailableNotMissing)
{
    // This style runs the test program afresh for the child, so the child does not inherit a
    // libsecret connection to the session's unlocked keyring.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(askLockedKeyring(), ::testing::ExitedWithCode(lockedItemUnavailable), "");
}

} // namespace
