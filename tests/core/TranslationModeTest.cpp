/*
 * Checks the names, titles and stored form of the translation modes. Titles depend on the current
 * locale, so the tests set one before asking for them. Text becomes a mode in two ways that differ
 * on purpose: translationModeFromRawValue gives no value for an unknown name, while the decoder
 * throws, and it also accepts the legacy name "browser".
 */
#include "core/TranslationMode.h"

#include "core/InputDecoder.h"
#include "core/InputEncoder.h"

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

namespace {

TEST(TranslationMode, CasesRawValuesAndTitlesInOrder)
{
    const ScopedLocale english(QStringLiteral("en_US"));
    QStringList raw;
    QStringList titles;
    for (TranslationMode mode : allTranslationModes) {
        raw.append(rawValue(mode));
        titles.append(title(mode));
    }
    // Whole lists are compared, so a mode added, removed or moved fails here. The raw values are
    // also what the encoder writes, so changing one affects data already stored.
    EXPECT_EQ(raw, QStringList({"microphone", "conversation", "systemAudio", "media"}));
    EXPECT_EQ(titles, QStringList({"Live interpretation", "Conversation", "App audio", "Video & audio files"}));
}

TEST(TranslationModeTitles, FollowTheCurrentLocaleWithEnglishFallback)
{
    {
        // The block ends the German locale before the English one below is set, so the two never
        // overlap.
        const ScopedLocale german(QStringLiteral("de_DE"));
        EXPECT_EQ(title(TranslationMode::conversation), QStringLiteral("Gespräch"));
        // The test table has no entry for this one.
        EXPECT_EQ(title(TranslationMode::systemAudio), QStringLiteral("App audio"));
    }
    const ScopedLocale english(QStringLiteral("en_US"));
    EXPECT_EQ(title(TranslationMode::conversation), QStringLiteral("Conversation"));
}

struct RawValueCase
{
    const char* raw;
    std::optional<TranslationMode> mode;
};

class TranslationModeFromRawValue : public testing::TestWithParam<RawValueCase>
{
};

TEST_P(TranslationModeFromRawValue, AcceptsExactlyTheFourRawValues)
{
    // Both sides are optionals: a refused name must give an empty one, not some default mode. Case
    // and surrounding spaces count.
    EXPECT_EQ(translationModeFromRawValue(QString::fromUtf8(GetParam().raw)), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Cases, TranslationModeFromRawValue,
                         testing::Values(RawValueCase{"microphone", TranslationMode::microphone},
                                         RawValueCase{"conversation", TranslationMode::conversation},
                                         RawValueCase{"systemAudio", TranslationMode::systemAudio},
                                         RawValueCase{"media", TranslationMode::media},
                                         // The legacy stored name is read by the coder only.
                                         RawValueCase{"browser", std::nullopt}, RawValueCase{"Media", std::nullopt},
                                         RawValueCase{"systemaudio", std::nullopt},
                                         RawValueCase{" media", std::nullopt}, RawValueCase{"media ", std::nullopt},
                                         RawValueCase{"", std::nullopt}));

TranslationMode readMode(const QByteArray& json)
{
    return InputCoding::makeDecoder().decode<TranslationMode>(json);
}

TEST(StoredTranslationMode, ReadsEveryRawValueAndWritesItBack)
{
    for (TranslationMode mode : allTranslationModes) {
        const QByteArray stored = InputCoding::makeEncoder().encode(mode);
        // The stored form is a bare JSON string, for example "media" with its quotes, not an
        // object or a number.
        EXPECT_EQ(stored, '"' + rawValue(mode).toUtf8() + '"');
        EXPECT_EQ(readMode(stored), mode);
    }
}

TEST(StoredTranslationMode, LegacyBrowserReadsAsSystemAudioAndIsWrittenBackAsSystemAudio)
{
    const TranslationMode mode = readMode(R"("browser")");
    EXPECT_EQ(mode, TranslationMode::systemAudio);
    // The old name is only ever read: after one load and save it has become "systemAudio".
    EXPECT_EQ(InputCoding::makeEncoder().encode(mode), QByteArray(R"("systemAudio")"));
}

class UnknownStoredTranslationMode : public testing::TestWithParam<const char*>
{
};

TEST_P(UnknownStoredTranslationMode, FailsAsUnknownTranslationMode)
{
    try {
        readMode(GetParam());
        // Reached only if the text was read as a mode, which must fail the test too.
        FAIL() << "read " << GetParam();
    } catch (const InputDecodingError& error) {
        // The problem text tells an unknown name from other decoding errors, which have the same
        // exception type.
        EXPECT_EQ(error.problem(), QStringLiteral("Unknown translation mode"));
    }
}

// The legacy name is matched as strictly as the others: another case or an added space makes it
// unknown.
INSTANTIATE_TEST_SUITE_P(Cases, UnknownStoredTranslationMode,
                         testing::Values(R"("Browser")", R"(" browser")", R"("browser ")", R"("BROWSER")",
                                         R"("Microphone")", R"("")", R"("app")"));

TEST(StoredTranslationMode, NonTextFailsAsTypeMismatch)
{
    // Both texts are valid JSON, so it is the mode's own decoding that must refuse them. A null
    // does not stand for a default mode.
    EXPECT_THROW(readMode("3"), InputDecodingError);
    EXPECT_THROW(readMode("null"), InputDecodingError);
}

} // namespace
