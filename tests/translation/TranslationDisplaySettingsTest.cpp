/*
 * Checks the labels of the content and layout choices under an English and a German locale. Each
 * table row fills one of two optionals, a helper picks the matching title overload, and the one
 * parameterized test compares its result with both expected texts, changing the locale in between.
 */
#include "translation/TranslationDisplaySettings.h"

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

namespace {

using Content = TranslationDisplaySettings::Content;
using Layout = TranslationDisplaySettings::Layout;

// Each row sets either content or layout. A row with neither would make titleOf dereference an
// empty layout.
struct TitleCase
{
    const char* name;
    std::optional<Content> content;
    std::optional<Layout> layout;
    const char* english;
    const char* german;
};

QString titleOf(const TitleCase& c)
{
    return c.content ? title(*c.content) : title(*c.layout);
}

class DisplayTitle : public ::testing::TestWithParam<TitleCase>
{
};

// The German table of the tests carries "Bilingual" and the transcript's "Translation" only: the
// others fall back to English, and "Translation" is read from the transcript's own context.
TEST_P(DisplayTitle, ReadsTheLabelInTheCurrentLocale)
{
    const TitleCase& c = GetParam();
    {
        // The block destroys this object before the German one is made, so the two overrides do
        // not overlap.
        const ScopedLocale english(QStringLiteral("en_US"));
        EXPECT_EQ(titleOf(c), QString::fromUtf8(c.english));
    }
    const ScopedLocale german(QStringLiteral("de_DE"));
    EXPECT_EQ(titleOf(c), QString::fromUtf8(c.german));
}

// GoogleTest needs unique test names of letters, digits and underscores, so the first column must
// keep to that.
INSTANTIATE_TEST_SUITE_P(
    TranslationDisplaySettings, DisplayTitle,
    ::testing::Values(TitleCase{"Bilingual", Content::bilingual, {}, "Bilingual", "Zweisprachig"},
                      TitleCase{"Original", Content::original, {}, "Original", "Original"},
                      TitleCase{"Translation", Content::translation, {}, "Translation", "Übersetzung"},
                      TitleCase{"Subtitles", {}, Layout::subtitles, "Subtitle mode", "Subtitle mode"},
                      TitleCase{"Text", {}, Layout::text, "Text mode", "Text mode"}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

} // namespace
