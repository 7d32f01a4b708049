/*
 * Checks how a language preference picks the guide language and which practice phrases follow from
 * it. The table-driven cases pass preference lists straight to InputGuideLocalization, while the
 * phrase tests first install a ScopedLocale and then call InputJourneyStrings getters, which take
 * no argument and so depend on that locale. An English guide practises with Chinese phrases and a
 * German one with English phrases.
 */
#include "core/InputJourneyStrings.h"
#include "core/InputGuideLocalization.h"

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

namespace {

struct GuideCase
{
    // Order matters: the first entry with a supported match wins. For {"sw", "fr-CA"}, "sw"
    // matches nothing, so "fr-CA" decides and gives "fr".
    QStringList preferences;
    const char* expected;
};

class GuideLocalization : public ::testing::TestWithParam<GuideCase>
{
};

TEST_P(GuideLocalization, PicksTheClosestSupportedTagOrEnglish)
{
    EXPECT_EQ(InputGuideLocalization::localization(GetParam().preferences), QString::fromLatin1(GetParam().expected))
        << GetParam().preferences.join(u',').toStdString();
}

// An exact tag such as "es-US" beats the regional group that "es-MX" falls into. The codes "no"
// and "iw" map to "nb" and "he", and "zh-TW" resolves to a script tag, while "zh-HK" keeps its own
// entry.
INSTANTIATE_TEST_SUITE_P(InputGuideLocalization, GuideLocalization,
                         ::testing::Values(GuideCase{{"de-DE"}, "de"}, GuideCase{{"nb-NO"}, "nb"},
                                           GuideCase{{"no"}, "nb"}, GuideCase{{"iw"}, "he"},
                                           GuideCase{{"zh-TW"}, "zh-Hant"}, GuideCase{{"zh-CN"}, "zh-Hans"},
                                           GuideCase{{"zh-HK"}, "zh-HK"}, GuideCase{{"es-MX"}, "es-419"},
                                           GuideCase{{"es-US"}, "es-US"}, GuideCase{{"pt-PT"}, "pt-PT"},
                                           GuideCase{{"en-GB"}, "en"}, GuideCase{{"sw", "fr-CA"}, "fr"},
                                           GuideCase{{"sw"}, "en"}, GuideCase{{}, "en"}, GuideCase{{"C"}, "en"}));

TEST(InputGuideLocalization, SupportedTagsAreSortedWithoutRegardToCase)
{
    const QStringList& tags = InputGuideLocalization::supported();
    // The exact count means that adding or removing a supported language must be matched here.
    ASSERT_EQ(tags.size(), 40);
    EXPECT_EQ(tags.front(), QStringLiteral("ar"));
    EXPECT_EQ(tags.back(), QStringLiteral("zh-HK"));
    QStringList sorted = tags;
    // Case matters for the tail of the list: a case-sensitive sort would put "zh-HK" before
    // "zh-Hans", because 'K' sorts before 'a'.
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(sorted, tags);
}

TEST(InputJourneyStrings, EnglishGuidePractisesWithChinesePhrases)
{
    // The locale needs a named variable; a temporary would be destroyed at the end of this
    // statement, before the getters run. The region is dropped, so "en_AU" guides in "en".
    const ScopedLocale english(QStringLiteral("en_AU"));
    EXPECT_EQ(InputJourneyStrings::guideLocalization(), QStringLiteral("en"));
    EXPECT_EQ(InputJourneyStrings::greetingSample(), QStringLiteral("很高兴认识你！"));
    EXPECT_EQ(InputJourneyStrings::farewellSample(), QStringLiteral("明天见！"));
    EXPECT_EQ(InputJourneyStrings::greetingInGuideLanguage(), QStringLiteral("Nice to meet you!"));
    EXPECT_EQ(InputJourneyStrings::farewellInGuideLanguage(), QStringLiteral("See you tomorrow!"));
    EXPECT_EQ(InputJourneyStrings::welcomeSample(), QStringLiteral("欢迎来到Quibrel"));
}

TEST(InputJourneyStrings, OtherGuideLanguagePractisesWithEnglishPhrases)
{
    const ScopedLocale german(QStringLiteral("de_DE"));
    EXPECT_EQ(InputJourneyStrings::guideLocalization(), QStringLiteral("de"));
    EXPECT_EQ(InputJourneyStrings::guideBundle().localization, QStringLiteral("de"));
    EXPECT_EQ(InputJourneyStrings::greetingSample(), QStringLiteral("Nice to meet you!"));
    EXPECT_EQ(InputJourneyStrings::farewellSample(), QStringLiteral("See you tomorrow!"));
    EXPECT_EQ(InputJourneyStrings::greetingInGuideLanguage(), QStringLiteral("Schön, dich kennenzulernen!"));
    // The German table lacks this key.
    EXPECT_EQ(InputJourneyStrings::farewellInGuideLanguage(), QStringLiteral("See you tomorrow!"));
    EXPECT_EQ(InputJourneyStrings::welcomeSample(), QStringLiteral("Welcome to Quibrel"));
}

TEST(InputJourneyStrings, LanguageWithoutATableGuidesInEnglish)
{
    // French is a supported tag in the cases above, yet the guide falls back to English here, and
    // the practice phrases become Chinese with it.
    const ScopedLocale french(QStringLiteral("fr_FR"));
    EXPECT_EQ(InputJourneyStrings::guideLocalization(), QStringLiteral("en"));
    EXPECT_EQ(InputJourneyStrings::greetingSample(), QStringLiteral("很高兴认识你！"));
    // The welcome sample follows the first preferred language itself, not the guide language.
    EXPECT_EQ(InputJourneyStrings::welcomeSample(), QStringLiteral("Welcome to Quibrel"));
}

TEST(InputJourneyStrings, CoffeeSampleIsConstant)
{
    // No length is passed, so fromUtf16 reads up to a terminating zero, which coffeeSample must
    // therefore have.
    EXPECT_EQ(QString::fromUtf16(InputJourneyStrings::coffeeSample), QStringLiteral("明天见！要不要一起喝杯咖啡？"));
}

} // namespace
