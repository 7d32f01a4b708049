/*
 * Checks the list of translation features, their titles in two locales and the modes each one
 * offers. The tests loop over the lists of features and modes, so a new entry is covered, or
 * breaks an expected list, without a change to the loops.
 */
#include "translation/TranslationFeature.h"

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

namespace {

TEST(TranslationFeature, CasesAndTitlesInOrder)
{
    const ScopedLocale english(QStringLiteral("en_US"));
    QStringList titles;
    // Comparing the whole collected list checks the number of features, their order and their
    // English titles at once.
    for (TranslationFeature feature : allTranslationFeatures) {
        titles.append(title(feature));
    }
    EXPECT_EQ(titles, QStringList({"Real-time translation", "Cross-App Translation", "Local video translation"}));
}

TEST(TranslationFeatureTitles, FollowTheCurrentLocaleWithEnglishFallback)
{
    {
        const ScopedLocale german(QStringLiteral("de_DE"));
        EXPECT_EQ(title(TranslationFeature::live), QStringLiteral("Echtzeitübersetzung"));
        // The test table has no entry for this one.
        EXPECT_EQ(title(TranslationFeature::crossApp), QStringLiteral("Cross-App Translation"));
    }
    const ScopedLocale english(QStringLiteral("en_US"));
    EXPECT_EQ(title(TranslationFeature::live), QStringLiteral("Real-time translation"));
}

TEST(TranslationFeatureModes, EachPageOffersItsOwnModesInOrder)
{
    EXPECT_EQ(modes(TranslationFeature::live),
              QList<TranslationMode>({TranslationMode::microphone, TranslationMode::conversation}));
    EXPECT_EQ(modes(TranslationFeature::crossApp), QList<TranslationMode>({TranslationMode::systemAudio}));
    EXPECT_EQ(modes(TranslationFeature::localVideo), QList<TranslationMode>({TranslationMode::media}));
    // Every mode belongs to exactly one page.
    for (TranslationMode mode : allTranslationModes) {
        // A mode that no page offers gives 0 here and one offered twice gives 2, so both mistakes
        // fail, with the mode's raw value printed.
        int pages = 0;
        for (TranslationFeature feature : allTranslationFeatures) {
            pages += modes(feature).count(mode);
        }
        EXPECT_EQ(pages, 1) << rawValue(mode).toStdString();
    }
}

} // namespace
