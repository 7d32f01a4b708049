/*
 * Takes the credential store through save, replace and clear on a real Secret Service, reached
 * over the D-Bus session bus.
 */
#include "platform/linux/SecretServiceKeychain.h"
#include "store/InputCredentialStore.h"
#include "support/InputProductTesting.h"
#include "support/NamespacedKeychain.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

namespace {

InputCredentials session(const QString& refresh)
{
    return InputCredentials(QStringLiteral("access-") + refresh, refresh, 1.9e9, 2.0e9,
                            QUuid::fromString(QStringLiteral("6f1c2a9e-2f52-4c8e-9b0b-7d3c1d2e4f50")));
}

// The same store on the session's real Secret Service.
TEST(InputCredentialStoreOnSecretService, SaveLoadClearRoundTrip)
{
    // Without a session bus there is no service to talk to, so the test is skipped and not failed.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        GTEST_SKIP() << "no session bus: run inside scripts/test-session";
    }
    ScopedProductRegistry registry;
    // A new UUID per run keeps the entries apart from a user's real session and from other runs.
    const auto keychain = std::make_shared<NamespacedKeychain>(std::make_shared<SecretServiceKeychain>(),
                                                               QUuid::createUuid().toString(QUuid::WithoutBraces));
    InputCredentialStore store(keychain, std::make_shared<VirtualClock>());
    store.clear();
    const InputCredentials a = session(QStringLiteral("refresh-1"));
    store.save(a);
    EXPECT_EQ(store.load(), a);
    const InputCredentials b = session(QStringLiteral("refresh-2"));
    // Names the generation being replaced, which is still the stored one, so the save goes
    // through.
    store.save(b, a.generation);
    EXPECT_EQ(store.load(), b);
    store.clear();
    EXPECT_EQ(store.read().status, InputCredentialStore::ReadStatus::none);
}

} // namespace
