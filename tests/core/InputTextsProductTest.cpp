#include "core/InputActivationStrings.h"
#include "core/InputFailure.h"
#include "core/InputJourneyStrings.h"
#include "core/InputLanguages.h"
#include "core/InputOnboardingStrings.h"
#include "core/InputPolishStrings.h"
#include "core/InputStrings.h"
#include "core/InputTargetLanguages.h"

#include "support/InputProductTesting.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

namespace {

class ProductTexts : public ::testing::Test
{
protected:
    ScopedProductRegistry registry;
    ScopedLocale english{QStringLiteral("en_US")};
    std::shared_ptr<FakeProductAdapter> acme = std::make_shared<FakeProductAdapter>();
};

TEST_F(ProductTexts, NothingRegisteredKeepsTheProductWord)
{
    EXPECT_EQ(InputStrings::signInRequiredMessage(), QStringLiteral("Open Quibrel and sign in to use voice input."));
    EXPECT_EQ(InputActivationStrings::productIsOn(), QStringLiteral("Quibrel is on"));
    EXPECT_EQ(InputOnboardingStrings::setUpProduct(), QStringLiteral("Set up Quibrel"));
}

TEST_F(ProductTexts, RegisteredNameReplacesEveryProductWord)
{
    const QString before = InputStrings::openProduct();
    InputProduct::registerProduct(acme);

    EXPECT_EQ(before, QStringLiteral("Open Quibrel")); // read before the registration: keeps its word
    EXPECT_EQ(InputStrings::openProduct(), QStringLiteral("Open Acme"));
    EXPECT_EQ(InputStrings::signInRequiredMessage(), QStringLiteral("Open Acme and sign in to use voice input."));
    EXPECT_EQ(InputStrings::keyboardSetupSteps(),
              QStringLiteral("In Settings, open General → Keyboard → Keyboards → Add New Keyboard, choose Acme, "
                             "then enable Allow Full Access."));
    EXPECT_EQ(InputActivationStrings::keepOpenWhileMicrophoneStarts(),
              QStringLiteral("Keep Acme open briefly while the microphone starts."));
    EXPECT_EQ(InputOnboardingStrings::openProductSettings(),
              QStringLiteral("Open Acme’s settings and follow the steps above."));
    EXPECT_EQ(InputOnboardingStrings::fullAccessSettingsPath(),
              QStringLiteral("Settings → Apps → Acme → Keyboards → Allow Full Access"));
    EXPECT_EQ(InputJourneyStrings::touchAndHoldGlobe(), QStringLiteral("Touch and hold 🌐, then choose Acme."));

    // Texts without the word, arguments and fixed phrases are left as they are.
    EXPECT_EQ(InputPolishStrings::nicelyDone(), QStringLiteral("Nicely done."));
    EXPECT_EQ(InputStrings::translateInto(QStringLiteral("Quibrel")), QStringLiteral("Translate into Quibrel"));
    EXPECT_EQ(InputJourneyStrings::welcomeSample(), QStringLiteral("欢迎来到Quibrel"));
}

TEST_F(ProductTexts, OnlyTheExactWordIsReplaced)
{
    acme->name = QStringLiteral("Acme");
    InputProduct::registerProduct(acme);
    EXPECT_EQ(InputProduct::applyProductName(QStringLiteral("quibrel QUIBREL Quibrel Quibrels")),
              QStringLiteral("quibrel QUIBREL Acme Acmes"));
}

TEST_F(ProductTexts, TranslatedTextsCarryTheRegisteredName)
{
    InputProduct::registerProduct(acme);
    const ScopedLocale german(QStringLiteral("de_DE"));
    EXPECT_EQ(InputStrings::signInRequiredMessage(),
              QStringLiteral("Öffne Acme und melde dich an, um die Spracheingabe zu nutzen."));
}

TEST_F(ProductTexts, LanguageNamesNameNoProduct)
{
    acme->name = QStringLiteral("English");
    InputProduct::registerProduct(acme);
    EXPECT_EQ(InputTargetLanguages::all().front().name, QStringLiteral("English"));
    EXPECT_EQ(InputLanguages::displayName(std::nullopt), QStringLiteral("Original language"));
}

TEST_F(ProductTexts, FailureMessagesNameTheRegisteredProduct)
{
    InputProduct::registerProduct(acme);
    EXPECT_EQ(InputFailure(QStringLiteral("INPUT_SIGN_IN_REQUIRED")).userMessage(),
              QStringLiteral("Open Acme and sign in to use voice input."));
    EXPECT_EQ(InputFailure(QStringLiteral("INPUT_FOREGROUND_REQUIRED")).userMessage(),
              QStringLiteral("Keep Acme open briefly while the microphone starts."));
    EXPECT_EQ(InputFailure(QStringLiteral("INPUT_RATE_LIMITED")).userMessage(),
              QStringLiteral("Wait for the current input to finish, then try again."));
}

TEST_F(ProductTexts, ProductsOwnFailureWordingIsShownUnchanged)
{
    acme->message = QStringLiteral("Quibrel says no");
    InputProduct::registerProduct(acme);
    EXPECT_EQ(InputFailure(QStringLiteral("INPUT_RATE_LIMITED")).userMessage(), QStringLiteral("Quibrel says no"));

    acme->message = QString();
    EXPECT_EQ(InputFailure(QStringLiteral("INPUT_RATE_LIMITED")).userMessage(), QString());
}

} // namespace
