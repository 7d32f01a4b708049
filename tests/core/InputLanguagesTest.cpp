/*
 * Checks the list of languages offered in the interface, the name shown for each tag and the
 * search that filters them. Names and matches depend on the current locale, so the tests install a
 * ScopedLocale before calling InputLanguages. The display cases run the same tag under English and
 * German, and the search cases pair a tag with typed text and say whether it should match.
 */
#include "core/InputLanguages.h"

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

namespace {

TEST(InputLanguages, InterfaceTagsSpellChineseAndHebrewTheInterfaceWay)
{
    const ScopedLocale english(QStringLiteral("en_US"));
    const QStringList tags = InputLanguages::interfaceTags();
    // Size and positions are both pinned, so inserting a language anywhere, even in the middle,
    // has to be reflected here and in the index of "he" below.
    ASSERT_EQ(tags.size(), 109);
    EXPECT_EQ(tags.mid(0, 4), (QStringList{"en", "zh-Hans", "zh-Hant", "yue"}));
    EXPECT_EQ(tags.at(34), QStringLiteral("he"));
    // The bare and older spellings must not appear next to "zh-Hans", "zh-Hant" and "he", or the
    // same language would be listed twice.
    EXPECT_FALSE(tags.contains(QStringLiteral("zh")));
    EXPECT_FALSE(tags.contains(QStringLiteral("iw")));
    EXPECT_EQ(tags.back(), QStringLiteral("zu"));
}

struct DisplayCase
{
    // An empty optional stands for the original language and has a translated name of its own; it
    // is not a tag that failed to resolve.
    std::optional<QString> tag;
    const char* english;
    const char* german;
};

class DisplayName : public ::testing::TestWithParam<DisplayCase>
{
};

TEST_P(DisplayName, CatalogueThenNativeNameThenTag)
{
    {
        // The inner block destroys the English locale before the German one is installed, so the
        // two scopes never overlap.
        const ScopedLocale english(QStringLiteral("en_US"));
        EXPECT_EQ(InputLanguages::displayName(GetParam().tag), QString::fromUtf8(GetParam().english));
    }
    const ScopedLocale german(QStringLiteral("de_DE"));
    // The expected text is read as UTF-8 because names such as "Hebräisch" hold characters outside
    // ASCII.
    EXPECT_EQ(InputLanguages::displayName(GetParam().tag), QString::fromUtf8(GetParam().german));
}

INSTANTIATE_TEST_SUITE_P(
    InputLanguages, DisplayName,
    ::testing::Values(DisplayCase{std::nullopt, "Original language", "Originalsprache"},
                      DisplayCase{QStringLiteral("he"), "Hebrew", "Hebräisch"},
                      DisplayCase{QStringLiteral("zh-Hans"), "Simplified Chinese", "Chinesisch (vereinfacht)"},
                      // The catalogue's name wins over the native name.
                      DisplayCase{QStringLiteral("de"), "German", "Deutsch"},
                      DisplayCase{QStringLiteral("fr"), "French", "French"},
                      // Only the two interface spellings are converted: "iw" and "zh" are not
                      // interface tags, and neither list knows them as given.
                      DisplayCase{QStringLiteral("iw"), "Hebrew", "Hebräisch"},
                      DisplayCase{QStringLiteral("xx"), "xx", "xx"}, DisplayCase{QStringLiteral(""), "", ""}));

// One search: the language under test, the text typed and whether that language should stay in the
// results.
struct QueryCase
{
    const char* tag;
    const char* query;
    bool matches;
};

class LanguageSearch : public ::testing::TestWithParam<QueryCase>
{
};

// The tag and the query are added to the failure text, since the table's cases carry no names of
// their own.
TEST_P(LanguageSearch, IgnoresCaseAndDiacritics)
{
    const ScopedLocale english(QStringLiteral("en_US"));
    const QueryCase& c = GetParam();
    EXPECT_EQ(InputLanguages::matches(QString::fromUtf8(c.tag), QString::fromUtf8(c.query)), c.matches)
        << c.tag << " / " << c.query;
}

// A query may match the tag, the native name or an English name, so "yue" is found both by "yue"
// and by "cantonese". Outer whitespace is trimmed but inner spaces count: "  northern so" finds
// "nso" while "northernso" does not. A query of whitespace alone matches even the unknown tag
// "qqq".
INSTANTIATE_TEST_SUITE_P(InputLanguages, LanguageSearch,
                         ::testing::Values(QueryCase{"de", "deu", true},        // native name Deutsch
                                           QueryCase{"de", "ger", true},        // English display name German
                                           QueryCase{"fr", "fran", true},       // Français
                                           QueryCase{"es", "espanol", true},    // Español without the tilde
                                           QueryCase{"es", "ESPAÑOL", true},    //
                                           QueryCase{"mi", "maori", true},      // Māori
                                           QueryCase{"yue", "yue", true},       // the tag itself
                                           QueryCase{"yue", "cantonese", true}, // the English list
                                           QueryCase{"zh-Hans", "zh", true}, QueryCase{"zh-Hant", "zh", true},
                                           QueryCase{"zh-Hans", "简体", true},
                                           QueryCase{"nso", "  northern so\n", true}, // trimmed, inner space kept
                                           QueryCase{"nso", "northernso", false}, QueryCase{"de", "french", false},
                                           QueryCase{"xx", "x", true}, QueryCase{"xx", "english", false},
                                           QueryCase{"fr", "", true}, QueryCase{"fr", " \n\t ", true},
                                           QueryCase{"qqq", "   ", true}));

TEST(InputLanguages, SearchFindsNamesInTheCurrentLocale)
{
    const ScopedLocale german(QStringLiteral("de_DE"));
    EXPECT_TRUE(InputLanguages::matches(QStringLiteral("fr"), QStringLiteral("franzö")));
    // Diacritics are also ignored in the localized name, so "franzo" finds the same entry as
    // "franzö".
    EXPECT_TRUE(InputLanguages::matches(QStringLiteral("fr"), QStringLiteral("franzo")));
    // English names stay searchable under a German locale, so a query in either language finds
    // French.
    EXPECT_TRUE(InputLanguages::matches(QStringLiteral("fr"), QStringLiteral("french")));
    EXPECT_FALSE(InputLanguages::matches(QStringLiteral("en"), QStringLiteral("franz")));
}

TEST(InputLanguages, SearchWorksInTheCLocale)
{
    // The C locale names no language, yet English names must still be found in it, and a query for
    // another language must still fail.
    const ScopedLocale c(QStringLiteral("C"));
    EXPECT_TRUE(InputLanguages::matches(QStringLiteral("de"), QStringLiteral("german")));
    EXPECT_FALSE(InputLanguages::matches(QStringLiteral("de"), QStringLiteral("french")));
}

} // namespace
