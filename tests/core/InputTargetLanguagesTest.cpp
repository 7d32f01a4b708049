#include "core/InputTargetLanguages.h"

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

namespace {

using Language = InputTargetLanguages::Language;

TEST(InputTargetLanguages, CatalogueHasItsRowsInOrder)
{
    const QList<Language> languages = InputTargetLanguages::catalog({QStringLiteral("en")});
    ASSERT_EQ(languages.size(), 109);
    const QList<Language> head{{"en", "English"},    {"zh", "Simplified Chinese"}, {"zh-Hant", "Traditional Chinese"},
                               {"yue", "Cantonese"}, {"ja", "Japanese"},           {"ko", "Korean"}};
    EXPECT_EQ(languages.mid(0, 6), head);
    EXPECT_EQ(languages.back(), (Language{"zu", "Zulu"}));
    EXPECT_EQ(languages.at(34), (Language{"iw", "Hebrew"}));
    EXPECT_EQ(languages.at(85), (Language{"mi", "Māori"}));

    // Pickers list the languages in exactly this order.
    QStringList order;
    for (const Language& language : languages) {
        order.append(language.code);
    }
    EXPECT_EQ(order.join(u' '),
              QStringLiteral("en zh zh-Hant yue ja ko vi tl de fr fr-CA ru it es es-419 es-US en-GB en-AU en-IN pt "
                             "pt-BR pt-PT ar bg bn cs da el et fi hi hr hu id iw lt lv nl no pl ro sk sl sr sv sw th "
                             "tr uk af am hy as ast az be bs my ca ceb ny ff gl lg ka gu ha is ig ga jv kea kn kk km "
                             "ku ky lo ln luo lb mk ms ml mt mi mr mn ne nso oc or ps fa pa sn sd si so ta tg te umb "
                             "ur uz cy wo xh zu"));

    QSet<QString> codes;
    QSet<QString> names;
    for (const Language& language : languages) {
        codes.insert(language.code);
        names.insert(language.name);
    }
    EXPECT_EQ(codes.size(), 109);
    EXPECT_EQ(names.size(), 109);
}

TEST(InputTargetLanguages, EmptyOrUnmatchedPreferencesReadEnglish)
{
    for (const QStringList& preferences : {QStringList{}, QStringList{"ja", "ko"}, QStringList{"C"}}) {
        EXPECT_EQ(InputTargetLanguages::localization(preferences), QStringLiteral("en"))
            << preferences.join(',').toStdString();
        EXPECT_EQ(InputTargetLanguages::bundle(preferences).localization, QStringLiteral("en"));
        const QList<Language> languages = InputTargetLanguages::catalog(preferences);
        ASSERT_EQ(languages.size(), 109);
        EXPECT_EQ(languages.front().name, QStringLiteral("English"));
        EXPECT_EQ(languages.at(8).name, QStringLiteral("German"));
    }
}

TEST(InputTargetLanguages, NamesFollowThePreferencesAndFallBackToEnglish)
{
    // The process locale plays no part in which localization the names come from.
    const ScopedLocale english(QStringLiteral("en_US"));
    const QList<Language> languages = InputTargetLanguages::catalog({QStringLiteral("de-AT"), QStringLiteral("en")});
    ASSERT_EQ(languages.size(), 109);
    EXPECT_EQ(languages.at(0), (Language{"en", "Englisch"}));
    EXPECT_EQ(languages.at(8), (Language{"de", "Deutsch"}));
    EXPECT_EQ(languages.at(9), (Language{"fr", "French"}));
    EXPECT_EQ(languages.back(), (Language{"zu", "Zulu"}));
}

TEST(InputTargetLanguages, AllAndOriginalLanguageFollowTheInterfaceLanguage)
{
    {
        const ScopedLocale german(QStringLiteral("de_DE"));
        EXPECT_EQ(InputTargetLanguages::applicationLocalizations(), QStringList{QStringLiteral("de")});
        EXPECT_EQ(InputTargetLanguages::all().at(8).name, QStringLiteral("Deutsch"));
        EXPECT_EQ(InputTargetLanguages::originalLanguage(), QStringLiteral("Originalsprache"));
    }
    const ScopedLocale english(QStringLiteral("en_GB"));
    EXPECT_EQ(InputTargetLanguages::applicationLocalizations(), QStringList{QStringLiteral("en")});
    EXPECT_EQ(InputTargetLanguages::all().at(8).name, QStringLiteral("German"));
    EXPECT_EQ(InputTargetLanguages::originalLanguage(), QStringLiteral("Original language"));
}

} // namespace
