/*
 * Checks the current-line caption at two levels: the static size and layout functions are asked
 * for numbers and text blocks, and the painted widget is measured in screenshots. The table-driven
 * suites cover the font size for a height, the choice between normal and overlay settings, and the
 * texts shown for a line. The painting tests resize the caption before taking light and dark
 * screenshots, then find the ink by its difference from the page colour and compare its extent or
 * lightness with fonts and palette colours worked out here. One of them uses the boxes from the
 * layout to know where to look, so layout and painting have to agree.
 */
#include "ui/translation/MediaCurrentCaption.h"

#include "CaptionTesting.h"
#include "support/KitFixture.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"

#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Content = TranslationDisplaySettings::Content;

// One row of the size table: a caption height, the size chosen in the settings and the font size
// that must come out.
struct FontSizeCase
{
    double height;
    // Acts as the upper limit, and wins even when it is below the usual minimum of 12.
    double chosen;
    double expected;
};

class CaptionFontSize : public ::testing::TestWithParam<FontSizeCase>
{
};

// The rows fit (height - 30) / 4.8, raised to at least 12 and then cut to the chosen size. Height
// 126 gives 96 / 4.8 = 20, while height 60 gives 6.25 and so 12.
TEST_P(CaptionFontSize, FollowsTheHeightWithinTwelveAndTheChosenSize)
{
    const FontSizeCase& c = GetParam();
    // The tolerance has to admit rounded table values: 70 / 4.8 is 14.5833, which the table writes
    // as 14.58.
    EXPECT_NEAR(MediaCurrentCaption::captionFontSize(c.height, c.chosen), c.expected, 0.005);
}

// The rows sit on both sides of each limit. With a chosen size of 10 the result is 10, so the
// chosen size is applied after the minimum; 135.6 is the height at which 22 is just reached, and
// height 0 still gives 12.
INSTANTIATE_TEST_SUITE_P(MediaCurrentCaption, CaptionFontSize,
                         ::testing::Values(FontSizeCase{100, 22, 14.58}, FontSizeCase{60, 22, 12},
                                           FontSizeCase{60, 10, 10}, FontSizeCase{126, 22, 20},
                                           FontSizeCase{135.6, 22, 22}, FontSizeCase{400, 22, 22},
                                           FontSizeCase{0, 22, 12}));

// Supplies the page colour both to the screenshots and to the ink measurements; the two must use
// the same colour, or the page itself would count as ink.
class MediaCurrentCaptionTest : public KitFixture
{
protected:
    static QColor background(bool dark) { return pageBackground(dark); }
};

// Proves that the fitted size reaches the painted glyphs, by comparing the extent of the ink with
// font metrics for the same text.
TEST_F(MediaCurrentCaptionTest, GlyphsAtHeight100AreOfTheFittedSize)
{
    const QString text = QStringLiteral("HHHHHHHHHH");
    TranslationDisplaySettings settings = settingsWith(Content::original);
    settings.fontSize = 22;
    MediaCurrentCaption caption(lineOf(text, QString()), settings, false);
    caption.resize(400, 100);

    // The size expected at height 100, (100 - 30) / 4.8, written out here so that the expectation
    // does not depend on captionFontSize.
    const QFont fitted = CaptionText::systemFont(70.0 / 4.8, QFont::Normal, caption);
    const QFont chosen = CaptionText::systemFont(22, QFont::Normal, caption);
    const QRectF expected = QFontMetricsF(fitted, &caption).tightBoundingRect(text);
    const QRectF larger = QFontMetricsF(chosen, &caption).tightBoundingRect(text);
    // Guards the measurement: the fitted and the chosen size must differ by far more than the 1.5
    // allowed below, or ink of the wrong size could pass.
    ASSERT_GT(larger.width() - expected.width(), 20);

    const LightAndDark shots = screenshotsInLightAndDark(caption, *source, "caption-height-100", background);
    for (const bool dark : {false, true}) {
        const QImage& image = dark ? shots.dark : shots.light;
        const QRect ink = inkBounds(image, background(dark), image.rect());
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.width(), expected.width(), 1.5);
        EXPECT_NEAR(ink.height(), expected.height(), 1.5);
        // Centred both ways.
        EXPECT_NEAR(ink.center().x(), 200, 2);
        // Looser than the horizontal check because a row of capitals has no descenders, so its ink
        // need not be centred in the line's height.
        EXPECT_NEAR(ink.center().y(), 50, 6);
    }
}

struct FontChoiceCase
{
    bool floating;
    bool bold;
    bool overlayBold;
    double expectedPixels;
    QFont::Weight expectedWeight;
};

// Joins the widget fixture with the table, since the layout needs a real caption to resolve fonts
// against.
class CaptionFontChoice : public MediaCurrentCaptionTest, public ::testing::WithParamInterface<FontChoiceCase>
{
};

// The area is 400 high, where the height alone would allow (400 - 30) / 4.8 = 77, so the chosen
// size decides and the expected pixels are exactly 16 or 30.
TEST_P(CaptionFontChoice, TheFloatingCaptionTakesTheOverlaySettings)
{
    const FontChoiceCase& c = GetParam();
    TranslationDisplaySettings settings;
    settings.fontSize = 16;
    settings.bold = c.bold;
    settings.overlayFontSize = 30;
    settings.overlayBold = c.overlayBold;
    const TranslationLine line = lineOf(QStringLiteral("Hallo"), QStringLiteral("Hello"));
    MediaCurrentCaption caption(line, settings, c.floating);
    const auto blocks =
        MediaCurrentCaption::layout(line, settings, c.floating, QRectF(0, 0, 500, 400), Appearance::light, caption);
    ASSERT_EQ(blocks.size(), 2u);
    for (const auto& block : blocks) {
        EXPECT_NEAR(CaptionText::pixelsOf(block.text.font(), caption), c.expectedPixels, 0.01);
        EXPECT_EQ(block.text.font().weight(), c.expectedWeight);
    }
}

// The two bold flags differ in every row, so reading the flag of the wrong form gives the wrong
// weight, just as 16 against 30 exposes the wrong size.
INSTANTIATE_TEST_SUITE_P(MediaCurrentCaption, CaptionFontChoice,
                         ::testing::Values(FontChoiceCase{false, false, true, 16, QFont::Normal},
                                           FontChoiceCase{false, true, false, 16, QFont::Bold},
                                           FontChoiceCase{true, true, false, 30, QFont::Normal},
                                           FontChoiceCase{true, false, true, 30, QFont::Bold}));

// One situation of line and content setting. The list of shown texts needs at least one entry,
// because the test reads its first to tell whether the placeholder is expected.
struct ContentCase
{
    const char* name;
    // Empty when there is no current line, which differs from a line whose texts are empty; both
    // can lead to the placeholder.
    std::optional<TranslationLine> line;
    Content content;
    // The texts shown, top to bottom, each with whether it is in the secondary colour.
    std::vector<std::pair<QString, bool>> shown;
};

class CaptionContent : public MediaCurrentCaptionTest, public ::testing::WithParamInterface<ContentCase>
{
};

TEST_P(CaptionContent, ShowsTheChosenTextsInTheirColoursOrThePlaceholder)
{
    const ContentCase& c = GetParam();
    // Starts without a line and with default settings, so the accessible name checked at the end
    // has to come from the two setters.
    MediaCurrentCaption caption(std::nullopt, TranslationDisplaySettings(), false);
    caption.setSettings(settingsWith(c.content));
    caption.setLine(c.line);
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const auto blocks = MediaCurrentCaption::layout(c.line, settingsWith(c.content), false, QRectF(0, 0, 500, 200),
                                                        appearance, caption);
        // Must stop the test on a mismatch, since the loop indexes both lists by the same
        // position.
        ASSERT_EQ(blocks.size(), c.shown.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            // Lines drop the spaces they break at.
            EXPECT_EQ(blocks[i].text.lines().join(QLatin1Char(' ')), c.shown[i].first.trimmed());
            EXPECT_EQ(blocks[i].color,
                      c.shown[i].second ? Palette::secondary(appearance) : Palette::primary(appearance));
        }
    }
    const bool placeholder = c.shown.front().first == MediaCurrentCaption::placeholderText();
    const auto blocks = MediaCurrentCaption::layout(c.line, settingsWith(c.content), false, QRectF(0, 0, 500, 200),
                                                    Appearance::light, caption);
    // The placeholder keeps the callout font, whatever the caption's size.
    EXPECT_NEAR(CaptionText::pixelsOf(blocks.front().text.font(), caption), placeholder ? 12 : 20, 0.01);
    // The accessible name joins the untrimmed texts with line breaks, as in "Guten Morgen" above
    // "Good morning"; the join belongs to this branch only, not to the placeholder.
    EXPECT_EQ(caption.accessibleName(), placeholder ? MediaCurrentCaption::placeholderText()
                                                    : QStringList([&] {
                                                          QStringList texts;
                                                          for (const auto& shown : c.shown) {
                                                              texts.append(shown.first);
                                                          }
                                                          return texts;
                                                      }())
                                                          .join(QLatin1Char('\n')));
}

// The original is secondary only when a translation stands beside it; alone it is primary. With
// original content an empty original gives the placeholder even though a translation exists. The
// names become test name suffixes, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    MediaCurrentCaption, CaptionContent,
    ::testing::Values(
        ContentCase{"NoLine", std::nullopt, Content::bilingual, {{MediaCurrentCaption::placeholderText(), true}}},
        ContentCase{
            "NoLineTranslation", std::nullopt, Content::translation, {{MediaCurrentCaption::placeholderText(), true}}},
        ContentCase{"OriginalButEmpty",
                    lineOf(QString(), QStringLiteral("Hello")),
                    Content::original,
                    {{MediaCurrentCaption::placeholderText(), true}}},
        ContentCase{"BilingualBothEmpty",
                    lineOf(QString(), QString()),
                    Content::bilingual,
                    {{MediaCurrentCaption::placeholderText(), true}}},
        ContentCase{"BilingualTranslationPending",
                    lineOf(QStringLiteral("Guten Morgen"), QString()),
                    Content::bilingual,
                    {{QStringLiteral("Guten Morgen"), false}}},
        ContentCase{"BilingualBoth",
                    lineOf(QStringLiteral("Guten Morgen"), QStringLiteral("Good morning")),
                    Content::bilingual,
                    {{QStringLiteral("Guten Morgen"), true}, {QStringLiteral("Good morning"), false}}},
        ContentCase{"TranslationOnly",
                    lineOf(QStringLiteral("Guten Morgen"), QStringLiteral("Good morning")),
                    Content::translation,
                    {{QStringLiteral("Good morning"), false}}},
        ContentCase{"OriginalOnly",
                    lineOf(QStringLiteral("Guten Morgen"), QStringLiteral("Good morning")),
                    Content::original,
                    {{QStringLiteral("Guten Morgen"), false}}},
        // Emptiness counts characters: a space is text.
        ContentCase{
            "SpaceIsText", lineOf(QStringLiteral(" "), QString()), Content::original, {{QStringLiteral(" "), false}}}),
    [](const ::testing::TestParamInfo<ContentCase>& info) { return std::string(info.param.name); });

// Takes the boxes from the layout for the caption's own rectangle and looks for the strongest ink
// inside each, so the colours are checked on real pixels and per text.
TEST_F(MediaCurrentCaptionTest, PaintsTheOriginalInTheSecondaryColourBesideATranslation)
{
    MediaCurrentCaption caption(lineOf(QStringLiteral("Guten Morgen"), QStringLiteral("Good morning")),
                                settingsWith(Content::bilingual), false);
    caption.resize(420, 160);
    const LightAndDark both = screenshotsInLightAndDark(caption, *source, "caption-bilingual", background);

    // Reuses the same widget, so the second pair of screenshots also shows that a new line
    // replaces the painted one.
    caption.setLine(lineOf(QStringLiteral("Guten Morgen"), QString()));
    const LightAndDark pending = screenshotsInLightAndDark(caption, *source, "caption-original-alone", background);

    for (const bool dark : {false, true}) {
        const Appearance a = dark ? Appearance::dark : Appearance::light;
        const QColor page = background(dark);
        const auto blocks =
            MediaCurrentCaption::layout(lineOf(QStringLiteral("Guten Morgen"), QStringLiteral("Good morning")),
                                        settingsWith(Content::bilingual), false, QRectF(caption.rect()), a, caption);
        ASSERT_EQ(blocks.size(), 2u);
        const QImage& image = dark ? both.dark : both.light;
        // The original above the translation, 6 apart.
        EXPECT_NEAR(blocks[1].box.top() - blocks[0].box.bottom(), 6, 0.01);
        EXPECT_TRUE(pixelNear(image, 0, 0, page, 0));
        const QColor original = strongestInk(image, page, blocks[0].box.toAlignedRect());
        // The secondary colour is blended onto the page before comparing. Only the strongest pixel
        // counts, because smoothed glyph edges mix text and page.
        EXPECT_NEAR(original.lightness(), over(Palette::secondary(a), page).lightness(), 10);
        const QColor translation = strongestInk(image, page, blocks[1].box.toAlignedRect());
        EXPECT_NEAR(translation.lightness(), Palette::primary(a).lightness(), 10);

        // Alone, the original takes the primary colour.
        const QImage& alone = dark ? pending.dark : pending.light;
        // A tolerance of 20 instead of the default 40 also counts paler edge pixels as ink.
        const QRect ink = inkBounds(alone, page, alone.rect(), 20);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(strongestInk(alone, page, ink).lightness(), Palette::primary(a).lightness(), 10);
    }
}

TEST_F(MediaCurrentCaptionTest, ThePlaceholderIsSecondaryInTheCalloutFont)
{
    MediaCurrentCaption caption(std::nullopt, settingsWith(Content::bilingual), true);
    caption.resize(360, 76);
    EXPECT_EQ(caption.objectName(), QStringLiteral("media-current-caption"));
    const LightAndDark shots = screenshotsInLightAndDark(caption, *source, "caption-placeholder", background);
    const QFont callout = CaptionText::systemFont(12, QFont::Normal, caption);
    const QRectF expected = QFontMetricsF(callout, &caption).tightBoundingRect(MediaCurrentCaption::placeholderText());
    for (const bool dark : {false, true}) {
        const Appearance a = dark ? Appearance::dark : Appearance::light;
        const QImage& image = dark ? shots.dark : shots.light;
        const QRect ink = inkBounds(image, background(dark), image.rect(), 20);
        EXPECT_NEAR(ink.width(), expected.width(), 2);
        EXPECT_NEAR(strongestInk(image, background(dark), ink).lightness(),
                    over(Palette::secondary(a), background(dark)).lightness(), 10);
    }
}

// Covers zero, negative and NaN sizes, and a width of 30, which is positive yet leaves no room for
// text.
TEST_F(MediaCurrentCaptionTest, NoRoomDrawsNothing)
{
    const std::optional<TranslationLine> line = lineOf(QStringLiteral("Guten Morgen"), QStringLiteral("Good"));
    // NaN compares false with every number, so a check such as width <= 0 would let it through;
    // these rectangles need to be rejected as well.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TranslationDisplaySettings settings = settingsWith(Content::bilingual);
    MediaCurrentCaption caption(line, settings, false);
    for (const QRectF rect : {QRectF(0, 0, 0, 0), QRectF(0, 0, -40, 100), QRectF(0, 0, 300, -10), QRectF(0, 0, 30, 100),
                              QRectF(0, 0, nan, nan), QRectF(0, 0, 300, nan)}) {
        EXPECT_TRUE(MediaCurrentCaption::layout(line, settings, false, rect, Appearance::light, caption).empty());
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Painting gets the same rectangles as the layout, and has to return normally from each.
        MediaCurrentCaption::paint(painter, line, settings, false, rect, Appearance::light, caption);
    }
    caption.resize(0, 0);
    caption.show();
    // A widget of size zero may be grabbed as a null pixmap or as one with an empty size, and
    // either counts as nothing drawn.
    EXPECT_TRUE(caption.grab().isNull() || caption.grab().size().isEmpty());
}

} // namespace
