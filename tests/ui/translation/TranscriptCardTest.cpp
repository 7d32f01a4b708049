/*
 * Checks the card and the paragraph that show one transcript line: which parts appear, in which
 * size and ink, and how the background is filled or faded. Mode and display settings go into the
 * model first, then the card is built, given its line and sized by its height for a width; the
 * tests then look up named children or read pixels. Tables of cases cover the language tag, the
 * visible parts and the fill. The look of a text is checked by drawing a second text widget and
 * matching the two pictures.
 */
#include "ui/translation/TranscriptCard.h"

#include "TranslationViewFixture.h"
#include "core/InputTargetLanguages.h"
#include "support/FindWidget.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/KitLabel.h"
#include "ui/translation/NaturalTranscriptText.h"
#include "ui/translation/NaturalWritingDirection.h"
#include "ui/translation/TranscriptParagraph.h"

#include <QGraphicsOpacityEffect>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using Content = TranslationDisplaySettings::Content;
using Layout = TranslationDisplaySettings::Layout;

// The start of 65000 is what the play button shows as 1:05. All lines built here share one id and
// differ in content alone. A line counts as final unless a test wants the faded look.
TranslationLine cardLine(const QString& original, const QString& translated, const QString& language = {},
                         bool final = true)
{
    return TranslationLine{.id = QStringLiteral("l1"),
                           .start = 65000,
                           .end = 68000,
                           .original = original,
                           .translated = translated,
                           .language = language,
                           .final = final};
}

// Matches the code exactly, case included, and gives an empty name for a code the catalogue lacks.
// A caller that compares names should therefore check first that this one is not empty.
QString catalogName(const QString& code)
{
    for (const InputTargetLanguages::Language& language : InputTargetLanguages::all()) {
        if (language.code == code) {
            return language.name;
        }
    }
    return {};
}

// Whether `text` draws what a text of `value` in `ink` draws at its width, in the same place.
::testing::AssertionResult drawnAs(NaturalTranscriptText* text, const NaturalTranscriptText::Value& value,
                                   KitLabel::Ink ink)
{
    // Callers pass the result of a lookup, so a missing widget becomes a readable failure here and
    // not a crash.
    if (text == nullptr) {
        return ::testing::AssertionFailure() << "no text";
    }
    // The empty flags ask for neither the window background nor child widgets, so the comparison
    // rests on the text's own painting.
    const QImage drawn = drawnAlone(*text, QWidget::RenderFlags());
    // The reference gets the same parent, so that it inherits the same palette and font as the
    // text under test. As a local it leaves the parent again on return.
    NaturalTranscriptText expected(NaturalWritingDirection::shared(), text->parentWidget());
    expected.setValue(value);
    expected.setInk(ink);
    // Wrapping and alignment depend on the width, and two images of different size never compare
    // equal, so the size is taken from the first picture.
    expected.resize(drawn.size());
    if (drawn != drawnAlone(expected, QWidget::RenderFlags())) {
        return ::testing::AssertionFailure() << "drawn otherwise than \"" << value.text.toStdString() << "\" at "
                                             << value.size << (value.bold ? " bold" : "") << " in ink " << int(ink);
    }
    return ::testing::AssertionSuccess();
}

class TranscriptCardTest : public TranslationViewFixture
{
protected:
    // Builds a fresh card for the given mode and settings. A second call destroys the earlier
    // holder and with it the earlier card, so children found before must be looked up again. The
    // settings are stored for the mode that has just been set.
    void show(TranslationMode mode, const TranslationLine& line, bool floating = false, bool current = false,
              TranslationDisplaySettings settings = {})
    {
        TranslationSessionHost(model.get()).setMode(mode);
        model->presentation()->setDisplaySettings(settings, mode);
        // The card sits in a parent as in the list, which draws the fade of its child.
        holder = std::make_unique<QWidget>();
        card = new TranscriptCard(model.get(), floating, holder.get());
        // The line has to be set before the height is asked for, since the height depends on the
        // texts. The holder then takes exactly the card's size, so a picture of the holder has the
        // card's own coordinates.
        card->setLine(line, current);
        card->resize(360, card->heightForWidth(360));
        holder->resize(card->size());
        holder->show();
    }

    // Collects the names of the visible parts without their common prefix. A set makes the
    // comparison independent of order, and a part that should be hidden but shows up fails it as
    // well.
    std::set<std::string> shownParts() const
    {
        std::set<std::string> parts;
        for (const char* name : {"language", "play", "original", "divider", "translation"}) {
            if (shown(*card, QStringLiteral("transcript-card-") + QString::fromLatin1(name))) {
                parts.insert(name);
            }
        }
        return parts;
    }

    std::unique_ptr<QWidget> holder;
    // Owned by holder as its child, so it is valid only until the next call of show.
    TranscriptCard* card = nullptr;
};

// A line's language code in a given mode, and the catalogue entry whose name the tag has to bear.
struct TagCase
{
    const char* name;
    TranslationMode mode;
    const char* language;
    const char* catalogCode; // the catalogue's own spelling ("iw", "zh"); empty: no tag
};

class CardLanguageTag : public TranscriptCardTest, public ::testing::WithParamInterface<TagCase>
{
};

TEST_P(CardLanguageTag, NamesTheCatalogueLanguageOnlyInConversations)
{
    const TagCase& c = GetParam();
    show(c.mode, cardLine(QStringLiteral("a"), QStringLiteral("b"), QString::fromLatin1(c.language)));
    auto* tag = shown<KitLabel>(*card, QStringLiteral("transcript-card-language"));
    // An empty catalogue code means that no tag may be shown. Returning here keeps the null tag
    // from being used below.
    if (*c.catalogCode == 0) {
        EXPECT_EQ(tag, nullptr);
        return;
    }
    ASSERT_NE(tag, nullptr);
    // A code the catalogue lacks would give an empty name, and an empty tag would then match it,
    // so the name is checked first.
    EXPECT_FALSE(catalogName(QString::fromLatin1(c.catalogCode)).isEmpty());
    EXPECT_EQ(tag->text(), catalogName(QString::fromLatin1(c.catalogCode)));
    EXPECT_EQ(tag->ink(), KitLabel::Ink::accent);
}

// FR fails on its case alone, since fr gets a tag, and xx stands for a code without an entry. The
// last two rows carry a language in modes that show no tag.
INSTANTIATE_TEST_SUITE_P(Codes, CardLanguageTag,
                         ::testing::Values(TagCase{"oldHebrew", TranslationMode::conversation, "iw", "iw"},
                                           TagCase{"chinese", TranslationMode::conversation, "zh", "zh"},
                                           TagCase{"french", TranslationMode::conversation, "fr", "fr"},
                                           TagCase{"unknown", TranslationMode::conversation, "xx", ""},
                                           TagCase{"caseMatters", TranslationMode::conversation, "FR", ""},
                                           TagCase{"microphone", TranslationMode::microphone, "he", ""},
                                           TagCase{"media", TranslationMode::media, "he", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PartsCase
{
    const char* name;
    TranslationMode mode;
    Content content;
    const char* original;
    const char* translated;
    bool floating;
    // Names as shownParts returns them. A part left out of the set must be hidden.
    std::set<std::string> parts;
};

class CardParts : public TranscriptCardTest, public ::testing::WithParamInterface<PartsCase>
{
};

// A text appears when the chosen content includes it and it is not empty. The divider needs both
// texts and a card that does not float; the play button needs media mode and, again, a card that
// does not float.
TEST_P(CardParts, ShowEachItemOnlyUnderItsCondition)
{
    const PartsCase& c = GetParam();
    TranslationDisplaySettings settings;
    settings.content = c.content;
    const TranslationLine line = cardLine(QString::fromUtf8(c.original), QString::fromUtf8(c.translated));
    show(c.mode, line, c.floating, false, settings);
    EXPECT_EQ(shownParts(), c.parts);
    // A list sizes the card without laying it out, and gets the height the laid-out card takes.
    for (const int width : {360, 180}) {
        EXPECT_EQ(card->heightFor(line, width), card->heightForWidth(width)) << width;
    }
}

// In bilingual content an empty text takes the divider with it: Hallo without a translation leaves
// the original alone. No row has a language or the conversation mode, so the tag is expected in
// none of them.
INSTANTIATE_TEST_SUITE_P(
    Items, CardParts,
    ::testing::Values(
        PartsCase{"bilingualBoth",
                  TranslationMode::microphone,
                  Content::bilingual,
                  "Hallo",
                  "Hello",
                  false,
                  {"original", "divider", "translation"}},
        PartsCase{
            "bilingualOriginalOnly", TranslationMode::microphone, Content::bilingual, "Hallo", "", false, {"original"}},
        PartsCase{"bilingualTranslationOnly",
                  TranslationMode::microphone,
                  Content::bilingual,
                  "",
                  "Hello",
                  false,
                  {"translation"}},
        PartsCase{
            "originalContent", TranslationMode::microphone, Content::original, "Hallo", "Hello", false, {"original"}},
        PartsCase{"translationContent",
                  TranslationMode::microphone,
                  Content::translation,
                  "Hallo",
                  "Hello",
                  false,
                  {"translation"}},
        PartsCase{"floatingHasNoDivider",
                  TranslationMode::microphone,
                  Content::bilingual,
                  "Hallo",
                  "Hello",
                  true,
                  {"original", "translation"}},
        PartsCase{"mediaPlays",
                  TranslationMode::media,
                  Content::bilingual,
                  "Hallo",
                  "Hello",
                  false,
                  {"play", "original", "divider", "translation"}},
        PartsCase{"floatingMediaDoesNotPlay",
                  TranslationMode::media,
                  Content::translation,
                  "Hallo",
                  "Hello",
                  true,
                  {"translation"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranscriptCardTest, TheFloatingOriginalIsSecondaryAndTheTextsUseTheOverlayFont)
{
    // The two pairs of size and weight differ, so a card that read the wrong pair would be drawn
    // otherwise: the floating card takes 30 and bold, the other one 14 and not bold.
    TranslationDisplaySettings settings;
    settings.fontSize = 14;
    settings.overlayFontSize = 30;
    settings.overlayBold = true;
    show(TranslationMode::microphone, cardLine(QStringLiteral("Hallo"), QStringLiteral("Hello")), true, false,
         settings);
    auto* original = shown<NaturalTranscriptText>(*card, QStringLiteral("transcript-card-original"));
    auto* translation = shown<NaturalTranscriptText>(*card, QStringLiteral("transcript-card-translation"));
    ASSERT_TRUE(original && translation);
    EXPECT_TRUE(drawnAs(original, {QStringLiteral("Hallo"), 30, true}, KitLabel::Ink::secondary));
    EXPECT_TRUE(drawnAs(translation, {QStringLiteral("Hello"), 30, true}, KitLabel::Ink::primary));

    show(TranslationMode::microphone, cardLine(QStringLiteral("Hallo"), QStringLiteral("Hello")), false, false,
         settings);
    // show has replaced the card, so the earlier pointer is dangling and the text is looked up
    // again. A card that does not float draws the original in the primary ink.
    original = shown<NaturalTranscriptText>(*card, QStringLiteral("transcript-card-original"));
    EXPECT_TRUE(drawnAs(original, {QStringLiteral("Hallo"), 14, false}, KitLabel::Ink::primary));
}

TEST_F(TranscriptCardTest, ThePlayButtonShowsTheStartAndSeeksThere)
{
    show(TranslationMode::media, cardLine(QStringLiteral("Hallo"), QStringLiteral("Hello")));
    auto* play = shown<QToolButton>(*card, QStringLiteral("transcript-card-play"));
    ASSERT_NE(play, nullptr);
    // 65000 ms are 65 s, one minute and five seconds.
    EXPECT_EQ(play->text(), QStringLiteral("1:05"));
    EXPECT_EQ(play->toolTip(), QStringLiteral("Play from this sentence"));
    EXPECT_TRUE(play->isEnabled());
}

// The conditions that together decide the colour behind the texts and its strength.
struct FillCase
{
    const char* name;
    TranslationMode mode;
    Layout layout;
    bool current;
    bool final;
    bool floating;
};

class CardFill : public TranscriptCardTest, public ::testing::WithParamInterface<FillCase>
{
};

// Works out the expected colour from the case's conditions, lays it over the page background and
// compares it with one pixel in each scheme.
TEST_P(CardFill, PaintsTheLayoutsFillTheCurrentTintAndTheFade)
{
    const FillCase& c = GetParam();
    TranslationDisplaySettings settings;
    settings.layout = c.layout;
    show(c.mode, cardLine(QStringLiteral("Hallo"), QStringLiteral("Hello"), {}, c.final), c.floating, c.current,
         settings);
    const auto shots = screenshotsInLightAndDark(*holder, *source, QStringLiteral("transcript-card-%1").arg(c.name),
                                                 &KitFixture::pageBackground);
    for (const bool dark : {false, true}) {
        const Appearance appearance = dark ? Appearance::dark : Appearance::light;
        const QColor background = pageBackground(dark);
        QColor fill = Qt::transparent;
        // The tint comes first: a current media card shows the accent at a tenth of its strength
        // in place of the surface, even in the subtitles layout. A floating card gets neither and
        // shows the page background.
        if (!c.floating && c.mode == TranslationMode::media && c.current) {
            fill = Palette::accent(appearance);
            fill.setAlphaF(0.1F);
        } else if (!c.floating && c.layout == Layout::subtitles) {
            fill = Palette::surface(appearance);
        }
        // The fade multiplies the strength that is already there: the tint of 0.1 on a changing
        // line ends at 0.1 * 0.6 = 0.06. A transparent fill stays at 0 either way.
        fill.setAlphaF(fill.alphaF() * (c.final ? 1.0F : 0.6F));
        const QImage& shot = dark ? shots.dark : shots.light;
        // The probe lies near the bottom edge at half the width. It has to hit bare fill, since
        // ink from a text at this point would spoil the comparison.
        EXPECT_TRUE(pixelNear(shot, shot.width() / 2, shot.height() - 6, over(fill, background), 2))
            << (dark ? "dark" : "light");
    }
}

// The case currentOnlyInMedia marks a microphone card as current and expects no tint. The case
// floating meets the conditions of both tint and surface at once and still expects no fill.
INSTANTIATE_TEST_SUITE_P(
    Looks, CardFill,
    ::testing::Values(FillCase{"subtitles", TranslationMode::microphone, Layout::subtitles, false, true, false},
                      FillCase{"subtitlesChanging", TranslationMode::microphone, Layout::subtitles, false, false,
                               false},
                      FillCase{"text", TranslationMode::microphone, Layout::text, false, true, false},
                      FillCase{"mediaCurrent", TranslationMode::media, Layout::subtitles, true, true, false},
                      FillCase{"mediaCurrentChanging", TranslationMode::media, Layout::subtitles, true, false, false},
                      FillCase{"mediaOther", TranslationMode::media, Layout::subtitles, false, true, false},
                      FillCase{"currentOnlyInMedia", TranslationMode::microphone, Layout::text, true, true, false},
                      FillCase{"floating", TranslationMode::media, Layout::subtitles, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranscriptCardTest, OutlinesSubtitleCardsWithAHairlineAndDashesTheDivider)
{
    // The colours expected below are those of the dark scheme, so it has to be in force before the
    // picture is taken.
    source->setColorScheme(AppearanceSource::ColorScheme::dark);
    show(TranslationMode::microphone, cardLine(QStringLiteral("Hallo"), QStringLiteral("Hello")));
    const QImage shot = takeScreenshot(*holder, QStringLiteral("transcript-card-outline"), pageBackground(true));
    const QColor surface = Palette::surface(Appearance::dark);
    // The hairline at the middle of the left edge is lighter than the surface inside it.
    EXPECT_GT(shot.pixelColor(0, shot.height() / 2).lightness(), surface.lightness());
    // Three pixels in, the outline is over and the plain surface has begun.
    EXPECT_TRUE(pixelNear(shot, 3, shot.height() / 2, surface, 2));

    // A geometry is relative to the parent. It serves as picture coordinates here as long as the
    // divider is a direct child of the card, which itself sits at the holder's origin.
    const QRect divider = card->findChild<QWidget*>(QStringLiteral("transcript-card-divider"))->geometry();
    // A dash is counted at its first ink pixel after a gap: three of ink, three of gap and one of
    // ink give 2. Starting outside a dash lets one in the very first column count too.
    int dashes = 0;
    bool inDash = false;
    for (int x = divider.left(); x <= divider.right(); ++x) {
        const bool ink = !pixelNear(shot, x, divider.top(), surface, 2);
        dashes += ink && !inDash ? 1 : 0;
        inDash = ink;
    }
    // Three on, three off, across the width.
    EXPECT_NEAR(dashes, divider.width() / 6, 2);
}

// Stacks cards and a paragraph in one column and takes a picture in each scheme. The pictures are
// the outcome; the test makes no assertion of its own.
TEST_F(TranscriptCardTest, ShowsTheCardsOfAConversationInBothSchemes)
{
    TranslationSessionHost(model.get()).setMode(TranslationMode::conversation);
    QWidget list;
    auto* column = new QVBoxLayout(&list);
    // Without margins a card in the 420 wide list is itself 420 wide, which is the width its
    // height is asked for below.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The lines mix scripts of both writing directions, and the last one is not final, which gives
    // it the faded look.
    const QList<TranslationLine> lines{
        cardLine(QString::fromUtf8("שלום עולם, מה שלומך היום?"), QStringLiteral("Hello world, how are you today?"),
                 QStringLiteral("iw")),
        cardLine(QStringLiteral("Hello, how are you?"), QString::fromUtf8("مرحبا، كيف حالك؟"), QStringLiteral("en")),
        cardLine(QString::fromUtf8("你好，世界"), QStringLiteral("Hello, world"), QStringLiteral("zh"), false),
    };
    for (const TranslationLine& line : lines) {
        auto* row = new TranscriptCard(model.get(), false, &list);
        row->setLine(line, false);
        // The height the transcript's list gives the card.
        row->setFixedHeight(row->heightFor(line, 420));
        column->addWidget(row);
    }
    auto* paragraph = new TranscriptParagraph(model.get(), &list);
    // true picks the line's original, here the Hebrew text; false would show the translation.
    paragraph->setLine(lines[0], true);
    column->addWidget(paragraph);
    // Asked for after the last widget has been added, since the total covers what the column holds
    // at that moment.
    list.resize(420, column->totalHeightForWidth(420));
    list.show();
    screenshotsInLightAndDark(list, *source, QStringLiteral("transcript-cards"), &KitFixture::pageBackground);
}

// Takes one paragraph through two lines, first a changing one with its original, then a final one
// with its translation, and looks at the same child and the same effect both times.
TEST_F(TranscriptCardTest, TheParagraphShowsTheChosenTextFadedWhileItChanges)
{
    TranslationDisplaySettings settings;
    settings.fontSize = 18;
    settings.bold = true;
    model->presentation()->setDisplaySettings(settings, TranslationMode::microphone);
    TranscriptParagraph paragraph(model.get());
    paragraph.setLine(cardLine(QStringLiteral("Hallo"), QStringLiteral("Hello"), {}, false), true);
    paragraph.resize(360, paragraph.heightForWidth(360));
    paragraph.show();
    // Found once and used again after the second setLine, so the paragraph has to keep this widget
    // and only give it a new value.
    auto* text = find<NaturalTranscriptText>(&paragraph, QStringLiteral("transcript-paragraph-text"));
    ASSERT_NE(text, nullptr);
    // Full ink is expected even while the line changes: the fade is an effect on the paragraph,
    // and the text drawn alone shows nothing of it.
    EXPECT_TRUE(drawnAs(text, {QStringLiteral("Hallo"), 18, true}, KitLabel::Ink::primary));
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(paragraph.graphicsEffect());
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->isEnabled());
    EXPECT_DOUBLE_EQ(fade->opacity(), 0.6);

    paragraph.setLine(cardLine(QStringLiteral("Hallo"), QStringLiteral("Hello")), false);
    EXPECT_TRUE(drawnAs(text, {QStringLiteral("Hello"), 18, true}, KitLabel::Ink::primary));
    // For a final line the effect is switched off and not removed. The pointer taken above relies
    // on that, since a widget deletes an effect that is replaced or cleared.
    EXPECT_FALSE(fade->isEnabled());
}

} // namespace
