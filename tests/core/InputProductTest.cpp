/*
 * Checks the process-wide product registration and the values derived from it: names, identifiers,
 * the text replacement and the diagnostics sink. With nothing registered the defaults apply; after
 * registerProduct the same static getters answer from the adapter. The first registration stays:
 * the same product may register again without effect, while a different one ends the process. The
 * last part checks requireConfigured, which throws when the application's entries demand a product
 * and none is registered. A ScopedProductRegistry surrounds the tests because the registration is
 * shared state.
 */
#include "core/InputProduct.h"
#include "core/ApplicationInfo.h"
#include "core/InputFailure.h"
#include "support/InputProductTesting.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class InputProductRegistry : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so this scope covers the registrations of one
    // test only.
    ScopedProductRegistry registry;
};

TEST_F(InputProductRegistry, NothingRegisteredGivesTheDefaults)
{
    EXPECT_EQ(InputProduct::current(), nullptr);
    EXPECT_EQ(InputProduct::productName(), QStringLiteral("Quibrel"));
    EXPECT_EQ(InputProduct::platformIdentifier(), QStringLiteral("wrenik"));
    EXPECT_EQ(InputProduct::notificationPrefix(), QStringLiteral("app.quibrel.input"));
    EXPECT_EQ(InputProduct::appGroupIdentifier(), QStringLiteral("group.com.duskmarrowfield.wrenik"));
    EXPECT_FALSE(InputProduct::skipsJobFollowUps());
    const QString text = QStringLiteral("Open Quibrel and sign in to use voice input.");
    // The default name is the one already in the text, so the replacement leaves it unchanged.
    EXPECT_EQ(InputProduct::applyProductName(text), text);
    InputDiagnostics::record("nobody listens", 1); // must not crash
}

TEST_F(InputProductRegistry, ProductDependentValuesFollowTheRegistration)
{
    auto acme = std::make_shared<FakeProductAdapter>();
    acme->skipsFollowUps = true;
    InputProduct::registerProduct(acme);

    // Compares pointers: the registry hands back the very adapter that was registered, not a copy.
    EXPECT_EQ(InputProduct::current(), acme);
    EXPECT_EQ(InputProduct::productName(), QStringLiteral("Acme"));
    EXPECT_EQ(InputProduct::platformIdentifier(), QStringLiteral("acme"));
    EXPECT_EQ(InputProduct::notificationPrefix(), QStringLiteral("com.example.acme.input"));
    EXPECT_EQ(InputProduct::appGroupIdentifier(), QStringLiteral("group.com.example.acme"));
    EXPECT_TRUE(InputProduct::skipsJobFollowUps());
    EXPECT_EQ(InputProduct::applyProductName(QStringLiteral("Open Quibrel and sign in to use voice input.")),
              QStringLiteral("Open Acme and sign in to use voice input."));
    // The replacement is case-sensitive and ignores word boundaries: "quibrel" and "QUIBREL" stay,
    // while "Quibrels" becomes "Acmes".
    EXPECT_EQ(InputProduct::applyProductName(QStringLiteral("Quibrel, quibrel, QUIBREL, Quibrels")),
              QStringLiteral("Acme, quibrel, QUIBREL, Acmes"));

    // With an adapter registered, the record reaches it with message and detail intact, including
    // a list that mixes a number and a string.
    InputDiagnostics::record("lock timed out", QVariantList{3, QStringLiteral("refresh")});
    const auto diagnostics = acme->diagnostics();
    ASSERT_EQ(diagnostics.size(), 1);
    EXPECT_EQ(diagnostics[0].message, QStringLiteral("lock timed out"));
    EXPECT_EQ(diagnostics[0].detail, QVariant(QVariantList{3, QStringLiteral("refresh")}));
}

TEST_F(InputProductRegistry, RegisteringTheSameProductAgainKeepsTheFirst)
{
    auto first = std::make_shared<FakeProductAdapter>(QStringLiteral("com.example.acme"), QStringLiteral("Acme"));
    // Same identifier but another display name. The identifier decides whether two adapters are
    // the same product, so this call is accepted and its name is ignored.
    auto again = std::make_shared<FakeProductAdapter>(QStringLiteral("com.example.acme"), QStringLiteral("Acme Two"));
    InputProduct::registerProduct(first);
    InputProduct::registerProduct(again);
    EXPECT_EQ(InputProduct::current(), first);
    EXPECT_EQ(InputProduct::productName(), QStringLiteral("Acme"));
}

TEST_F(InputProductRegistry, ReadersOnManyThreadsSeeEitherNothingOrTheRegistration)
{
    auto acme = std::make_shared<FakeProductAdapter>();
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    // The readers start before the registration and race with it, 4 threads with 2000 reads each.
    // Every read must give the old or the new name in full, never a mixture or a broken string.
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            for (int n = 0; n < 2000; ++n) {
                const QString name = InputProduct::productName();
                if (name != u"Quibrel" && name != u"Acme") {
                    // Failures are only counted here and asserted once on the main thread after
                    // the joins.
                    ++wrong;
                }
            }
        });
    }
    InputProduct::registerProduct(acme);
    for (auto& reader : readers) {
        // The threads hold references to local variables, and destroying a thread that is still
        // joinable terminates the program, so each one is joined before the test ends.
        reader.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(InputProduct::productName(), QStringLiteral("Acme"));
}

using InputProductRegistryDeathTest = InputProductRegistry;

TEST_F(InputProductRegistryDeathTest, RegisteringADifferentProductEndsTheProcess)
{
    // The child process runs this test from its beginning, so the first registration below takes
    // place there too, before the conflicting one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    InputProduct::registerProduct(std::make_shared<FakeProductAdapter>(QStringLiteral("com.example.acme")));
    EXPECT_DEATH(
        InputProduct::registerProduct(std::make_shared<FakeProductAdapter>(QStringLiteral("com.example.other"))),
        "com.example.other");
}

struct ConfigurationCase
{
    const char* name;
    // An invalid QVariant means that the key is left out of the entries entirely, which is
    // different from a key set to false.
    QVariant demand;
    bool registered;
    bool passes;
};

class RequireConfigured : public ::testing::TestWithParam<ConfigurationCase>
{
protected:
    // Begins each case without a product; only cases marked as registered add one.
    ScopedProductRegistry registry;
};

TEST_P(RequireConfigured, FailsOnlyWhenDemandedAndNothingIsRegistered)
{
    const auto& param = GetParam();
    QVariantMap entries;
    // The key is inserted only for a valid value, so the "Absent" cases really test a missing key.
    if (param.demand.isValid()) {
        entries.insert(QStringLiteral("InputProductRequiresConfiguration"), param.demand);
    }
    if (param.registered) {
        InputProduct::registerProduct(std::make_shared<FakeProductAdapter>());
    }
    const ApplicationInfo info(entries);
    if (param.passes) {
        EXPECT_NO_THROW(InputProduct::requireConfigured(info));
        // Leaves early, so that the code below handles only the cases that must throw.
        return;
    }
    try {
        InputProduct::requireConfigured(info);
        // Reached only if nothing was thrown; without this, a missing exception would let the test
        // pass.
        FAIL() << "the check passed";
    } catch (const InputFailure& failure) {
        EXPECT_EQ(failure.code, QStringLiteral("INPUT_PRODUCT_NOT_CONFIGURED"));
        // This failure arises locally, so it carries the code alone, and the optional fields stay
        // empty.
        EXPECT_FALSE(failure.status.has_value());
        EXPECT_FALSE(failure.errorCode.has_value());
        EXPECT_FALSE(failure.message.has_value());
    }
}

// Only a boolean true is a demand. The text "true" passes even without a product, although
// QVariant::toBool would convert it to true, so the check has to look at the type as well.
INSTANTIATE_TEST_SUITE_P(Values, RequireConfigured,
                         ::testing::Values(ConfigurationCase{"AbsentUnregistered", QVariant(), false, true},
                                           ConfigurationCase{"FalseUnregistered", QVariant(false), false, true},
                                           ConfigurationCase{"TextUnregistered", QVariant(QStringLiteral("true")),
                                                             false, true},
                                           ConfigurationCase{"TrueUnregistered", QVariant(true), false, false},
                                           ConfigurationCase{"TrueRegistered", QVariant(true), true, true},
                                           ConfigurationCase{"AbsentRegistered", QVariant(), true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InputProductApplication, TheApplicationDoesNotDemandARegistration)
{
    ScopedProductRegistry registry;
    // Called without an argument, the check uses the application's own entries. The registry is
    // empty here, so any demand in them would throw.
    EXPECT_NO_THROW(InputProduct::requireConfigured());
}

} // namespace
