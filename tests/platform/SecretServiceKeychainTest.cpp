#include "platform/linux/SecretServiceKeychain.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs against the real Secret Service of the test session (an unlocked throwaway keyring).
class SecretServiceKeychainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            GTEST_SKIP() << "no session bus: run inside scripts/test-session";
        }
        // A service name of its own keeps parallel tests apart.
        query.service = QStringLiteral("test.quibrel.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        query.account = QStringLiteral("credentials");
    }
    void TearDown() override { keychain.remove(query); }

    SecretServiceKeychain keychain;
    Keychain::Query query;
};

TEST_F(SecretServiceKeychainTest, SaveLoadReplaceAndClearRoundTrip)
{
    EXPECT_EQ(keychain.copyMatching(query, true).status, Keychain::Status::itemNotFound);
    EXPECT_EQ(keychain.update(query, "x"), Keychain::Status::itemNotFound);

    const QByteArray first = QByteArray("{\"a\":1}\0binary", 14);
    ASSERT_EQ(keychain.add(query, first), Keychain::Status::success);
    EXPECT_EQ(keychain.add(query, "other"), Keychain::Status::duplicateItem);
    const auto read = keychain.copyMatching(query, true);
    ASSERT_EQ(read.status, Keychain::Status::success);
    EXPECT_EQ(read.data, first);
    EXPECT_TRUE(keychain.copyMatching(query, false).data.isEmpty());

    ASSERT_EQ(keychain.update(query, "second"), Keychain::Status::success);
    EXPECT_EQ(keychain.copyMatching(query, true).data, QByteArray("second"));

    EXPECT_EQ(keychain.remove(query), Keychain::Status::success);
    EXPECT_EQ(keychain.remove(query), Keychain::Status::itemNotFound);
    EXPECT_EQ(keychain.copyMatching(query, true).status, Keychain::Status::itemNotFound);
}

TEST_F(SecretServiceKeychainTest, AccessGroupKeepsItemsApart)
{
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
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quibrel-no-bus");
    SecretServiceKeychain keychain;
    const Keychain::Query query{QStringLiteral("test.quibrel.unreachable"), QStringLiteral("credentials"), {}};
    const bool unavailable = keychain.copyMatching(query, true).status == Keychain::Status::unavailable &&
                             keychain.add(query, "x") == Keychain::Status::unavailable &&
                             keychain.remove(query) == Keychain::Status::unavailable;
    std::_Exit(unavailable ? 0 : 1);
}

TEST(SecretServiceUnavailableDeathTest, UnreachableServiceIsUnavailableNotMissing)
{
    // In a fresh child process, so that the connection libsecret keeps for this process is not
    // the one tested.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(askUnreachableService(), ::testing::ExitedWithCode(0), "");
}

} // namespace
