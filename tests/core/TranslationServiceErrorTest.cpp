/*
 * Checks the error type that pairs a message for the user with a telemetry kind. The kind is
 * converted to text and back, a thrown error is caught through its standard base, and the shared
 * network error is read under chosen locales. That network error keeps its text for the life of
 * the process, so the order in which tests first use it matters.
 */
#include "core/TranslationServiceError.h"

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

namespace {

using TelemetryKind = TranslationServiceError::TelemetryKind;

TEST(TranslationServiceError, TelemetryKindsAreTheirCaseNames)
{
    // The loop collects the texts in the order of allTelemetryKinds, so the final comparison pins
    // the spelling, the order and the number of kinds; a new kind has to be added to the list
    // there.
    QStringList raw;
    for (TelemetryKind kind : TranslationServiceError::allTelemetryKinds) {
        raw.append(TranslationServiceError::rawValue(kind));
        EXPECT_EQ(TranslationServiceError::telemetryKindFromRawValue(raw.last()), kind);
    }
    EXPECT_EQ(raw, QStringList({"network", "permission", "validation", "business", "unknown", "recoverable_runtime"}));
}

TEST(TranslationServiceError, TelemetryKindFromRawValueIsExact)
{
    // Case, hyphen for underscore, camel case, a leading space and empty text each give no kind,
    // so nothing is trimmed or folded before the lookup.
    for (const char* raw : {"Network", "recoverable-runtime", "recoverableRuntime", " unknown", ""}) {
        EXPECT_FALSE(TranslationServiceError::telemetryKindFromRawValue(QString::fromUtf8(raw))) << raw;
    }
}

TEST(TranslationServiceError, ThrownErrorCarriesItsMessageAndKind)
{
    try {
        throw TranslationServiceError(QStringLiteral("Room token expired."), TelemetryKind::business);
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Room token expired.");
        // The catch by base class proves that generic handlers see the error; the cast then has to
        // recover the full type before its kind can be read.
        const auto* translation = dynamic_cast<const TranslationServiceError*>(&error);
        ASSERT_NE(translation, nullptr);
        EXPECT_EQ(translation->telemetryKind, TelemetryKind::business);
        EXPECT_EQ(translation->message, QStringLiteral("Room token expired."));
    }
}

TEST(TranslationServiceError, NetworkErrorInEnglish)
{
    const ScopedLocale english(QStringLiteral("en_US"));
    const TranslationServiceError& error = TranslationServiceError::network();
    EXPECT_EQ(error.message, QStringLiteral("Unable to connect. Check your connection and try again."));
    EXPECT_EQ(error.telemetryKind, TelemetryKind::network);
    EXPECT_STREQ(error.what(), "Unable to connect. Check your connection and try again.");
}

TEST(TranslationServiceError, NetworkErrorKeepsTheLanguageOfItsFirstUse)
{
    // The error is made once per process, so the first use is checked in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells which step failed: 1 when the first use was not German, 2 when the text
    // changed after the switch to English, 0 when both held.
    const auto firstUseInGerman = [] {
        const QString german = QStringLiteral("Keine Verbindung. Prüfe deine Verbindung und versuche es noch einmal.");
        {
            const ScopedLocale locale(QStringLiteral("de_DE"));
            if (TranslationServiceError::network().message != german) {
                std::exit(1);
            }
        }
        const ScopedLocale locale(QStringLiteral("en_US"));
        std::exit(TranslationServiceError::network().message == german ? 0 : 2);
    };
    EXPECT_EXIT(firstUseInGerman(), testing::ExitedWithCode(0), "");
}

} // namespace
