/*
 * Checks the onboarding demo cards: their sample texts, subtitle lines, sizes, painted pixels and
 * accessibility. The fixture's card() builds a shown ProductDemoView whose film takes its media
 * engine from a fake factory and its time from the virtual clock, so nothing plays in real time. A
 * test then acts as a user or as the film would, by clicking a picker segment or forcing the
 * engine's time, and lets pass() run the clock before reading the labels. Parts are found by
 * object name, and a missing part is itself an expected result for some demos. Geometry and pixels
 * are read after the card has been laid out.
 */
#include "ArtworkProbes.h"

#include "support/FakeMediaEngine.h"
#include "support/FindWidget.h"
#include "support/KitFixture.h"
#include "support/PickerSegments.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/KeyCap.h"
#include "ui/kit/MacSegmentedPicker.h"
#include "ui/onboarding/DemoDecoration.h"
#include "ui/onboarding/DemoScreen.h"
#include "ui/onboarding/LocalOnboardingFilm.h"
#include "ui/onboarding/OnboardingFilmFiles.h"
#include "ui/onboarding/OnboardingFilmPreview.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/ProductDemoView.h"
#include "ui/onboarding/RoundedFill.h"
#include "ui/onboarding/TintedLabel.h"
#include "ui/onboarding/TourExplorePage.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using Demo = ProductJourney::Demo;
using Content = TranslationDisplaySettings::Content;

// The texts of every label in `widget`, in the order they were made.
QStringList labelTexts(const QWidget* widget)
{
    // isHidden() reads the label's own flag and not that of its ancestors, so a label inside a
    // hidden container would still be listed. The search goes down through all levels of children.
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
        if (!label->isHidden()) {
            texts.append(label->text());
        }
    }
    return texts;
}

// A card over the film the build made, played by a fake engine on the virtual clock, in an
// application that counts as active.
class ProductDemoFixture : public KitFixture
{
protected:
    // Sends the signal by hand, which reaches its listeners but leaves qGuiApp's own
    // applicationState() as it was. It runs in the constructor, before the test body makes its
    // first card.
    ProductDemoFixture() { emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); }

    // Returns a card that is already shown and laid out at a width of 520, with the height that
    // its content asks for at that width. The caller owns it; assigning a second card to the same
    // pointer builds the new one first and then destroys the old one.
    std::unique_ptr<ProductDemoView> card(Demo demo, bool compact, QStringList localizations = {QStringLiteral("en")})
    {
        // Only the engine factory and the clock are given; the file keeps the default of its type,
        // which is the film under test. The check below is an EXPECT because an ASSERT cannot be
        // used in a function that returns a value.
        ProductDemoView::Film film{engines.factory(), clock};
        EXPECT_FALSE(film.file.isEmpty()) << "the build made no film";
        auto view = std::make_unique<ProductDemoView>(demo, compact, film, std::move(localizations));
        view->resize(520, view->heightForWidth(520));
        view->show();
        QCoreApplication::processEvents();
        return view;
    }

    // A part of the card, found by its name as a user finds it on screen; null where the demo has none.
    template <typename T = QWidget>
    static T* part(const QWidget* view, const char* name)
    {
        return find<T>(view, QString::fromLatin1(name));
    }
    // Null on a card without a subtitle box, such as the interpretation card, so tests may use it
    // to prove that the box is absent.
    static TintedLabel* subtitleSource(const QWidget* view)
    {
        return part<TintedLabel>(view, "product-demo-subtitle-source");
    }
    static TintedLabel* subtitleTranslation(const QWidget* view)
    {
        return part<TintedLabel>(view, "product-demo-subtitle-translation");
    }
    // Null for app audio, which shows subtitles but offers no choice of lines.
    static MacSegmentedPicker* contentPicker(const QWidget* view)
    {
        return part<MacSegmentedPicker>(view, "product-demo-content");
    }
    // Chooses the subtitle lines as a user does, on the video demo's picker.
    static void chooseContent(const QWidget* view, Content content)
    {
        // Finds the segment by its visible text and clicks it, so the choice takes the same way
        // through the picker as a real click. A fatal failure in here ends just this helper, and
        // the calling test runs on; callers therefore check the effect themselves.
        MacSegmentedPicker* picker = contentPicker(view);
        ASSERT_NE(picker, nullptr);
        for (PickerSegment* segment : segmentsOf(*picker)) {
            // Any content other than bilingual and original is looked up as "Translation".
            if (segment->text() == (content == Content::bilingual  ? QStringLiteral("Bilingual")
                                    : content == Content::original ? QStringLiteral("Original")
                                                                   : QStringLiteral("Translation"))) {
                QTest::mouseClick(segment, Qt::LeftButton);
                return;
            }
        }
        FAIL() << "no segment for the content";
    }

    // Lets virtual time pass in the film observer's ticks.
    void pass(Clock::Duration duration)
    {
        // Steps one observer interval at a time rather than jumping the whole span. A duration
        // that is not a multiple of the interval is rounded up: two and a half intervals take
        // three steps. Zero does not move the clock.
        for (Clock::Duration gone{0}; gone < duration; gone += LocalOnboardingFilm::observerInterval) {
            clock->advance(LocalOnboardingFilm::observerInterval);
        }
    }

    // The script lasts 3,600,000 ms, an hour, so the film does not come to its end in the
    // fractions of a second played here; a test that wants another position forces it. The lambda
    // is called on the spot because the script has to be filled in before the factory is
    // constructed, and the clock comes from the base class, which is constructed earlier.
    FakeMediaEngineFactory engines{clock, [] {
                                       FakeMediaEngine::Script script;
                                       script.durationMilliseconds = 3'600'000;
                                       script.hasAudio = false;
                                       return script;
                                   }()};
};

// One list of localizations, in order of preference, and the sample set expected for it.
struct SampleCase
{
    QStringList localizations;
    // The expected answer of usesChineseSamples, which also selects the texts the test looks for
    // on the cards.
    bool chinese;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SampleCase. A failing case then reads as "[en,zh-Hans]", or "[]" for the empty list.
void PrintTo(const SampleCase& c, std::ostream* out)
{
    *out << "[" << c.localizations.join(QLatin1Char(',')).toStdString() << "]";
}

// Takes the parameter from WithParamInterface, since the fixture already brings in the GoogleTest
// base class; TestWithParam would add it a second time. The other parameterised fixtures below do
// the same.
class ProductDemoSamplesTest : public ProductDemoFixture, public ::testing::WithParamInterface<SampleCase>
{
};

// The first localization alone picks the samples: Chinese of any variant gets English and Chinese,
// every other (or none) Spanish and English.
TEST_P(ProductDemoSamplesTest, TheFirstLocalizationPicksTheSampleLanguages)
{
    // The rule is checked twice: first as the static function's answer, then through the texts of
    // real cards, which shows that the cards follow it.
    const SampleCase& c = GetParam();
    EXPECT_EQ(ProductDemoView::usesChineseSamples(c.localizations), c.chinese);

    auto view = card(Demo::conversation, false, c.localizations);
    // Reading the pane alone leaves out the card's title and hint.
    const QStringList texts = labelTexts(part(view.get(), "product-demo-pane"));
    // The order is part of the expectation: the two language names, the greeting with its
    // translation, the reply with its translation, then the time. The reply starts in the second
    // language, so its pair is the other way round: with the Spanish samples the greeting goes
    // from Spanish to English and the reply from English to Spanish.
    const QStringList expected =
        c.chinese ? QStringList{QStringLiteral("English"),
                                QStringLiteral("中文"),
                                QStringLiteral("Hello! How are you?"),
                                QStringLiteral("你好！你好吗？"),
                                QStringLiteral("我很好，谢谢！你是从西班牙来旅游的吗？"),
                                QStringLiteral("I'm doing great, thanks! Are you visiting from Spain?"),
                                QStringLiteral("0:12")}
                  : QStringList{QStringLiteral("Español"),
                                QStringLiteral("English"),
                                QStringLiteral("¡Hola! ¿Cómo está usted?"),
                                QStringLiteral("Hello! How are you?"),
                                QStringLiteral("I'm doing great, thanks! Are you visiting from Spain?"),
                                QStringLiteral("¡Estoy muy bien, gracias! ¿Vienes de visita desde España?"),
                                QStringLiteral("0:12")};
    EXPECT_EQ(texts, expected);
    // One Chinese case is enough for the pictures, since the other Chinese variants expect the
    // same texts.
    if (c.localizations == QStringList{QStringLiteral("zh-Hans")}) {
        screenshotsInLightAndDark(*view, *source, QStringLiteral("product-demo-1-chinese"), onboardingBackground);
    }

    // The writing demos swap the sides: speak writes the translation, read reads the source.
    view = card(Demo::speak, false, c.localizations);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("product-demo-text"))->text(),
              c.chinese ? QStringLiteral("Have a lovely day") : QStringLiteral("Que tengas un buen día"));
    view = card(Demo::read, false, c.localizations);
    // The read demo starts from the same sentence as the speak demo, and adds a result in the
    // other language of the pair.
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("product-demo-text"))->text(),
              c.chinese ? QStringLiteral("Have a lovely day") : QStringLiteral("Que tengas un buen día"));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("product-demo-result"))->text(),
              c.chinese ? QStringLiteral("祝你今天愉快") : QStringLiteral("Have a lovely day"));
}

// The list "en, zh-Hans" is the case that shows that a later Chinese entry does not count. The
// empty list covers a system that reports no localization, and zh-HK covers a tag that names a
// region instead of a script.
INSTANTIATE_TEST_SUITE_P(Localizations, ProductDemoSamplesTest,
                         ::testing::Values(SampleCase{{}, false}, SampleCase{{QStringLiteral("en")}, false},
                                           SampleCase{{QStringLiteral("es")}, false},
                                           SampleCase{{QStringLiteral("en"), QStringLiteral("zh-Hans")}, false},
                                           SampleCase{{QStringLiteral("zh-Hans")}, true},
                                           SampleCase{{QStringLiteral("zh-Hant")}, true},
                                           SampleCase{{QStringLiteral("zh-HK")}, true}));

// The sample lines come from static functions, so this needs neither a card nor the fixture.
TEST(ProductDemoLines, MediaDemosFollowTheCueAndTheOthersIgnoreIt)
{
    // The media source line is English in both sample sets; only its translation differs. With the
    // Spanish samples the media demos thus go from English to Spanish, while the conversation
    // opens in Spanish.
    for (const bool chinese : {false, true}) {
        for (const Demo demo : {Demo::appAudio, Demo::video}) {
            EXPECT_EQ(ProductDemoView::sampleSourceLine(demo, 0, chinese),
                      QStringLiteral("Now hold on to the railing."));
            EXPECT_EQ(ProductDemoView::sampleSourceLine(demo, 1, chinese),
                      QStringLiteral("Keep your eyes closed, don't peek."));
            // There are two lines, and a cue beyond them, such as 7, must still give a valid one:
            // the second.
            EXPECT_EQ(ProductDemoView::sampleSourceLine(demo, 7, chinese),
                      ProductDemoView::sampleSourceLine(demo, 1, chinese));
        }
        // The cue belongs to the film, which the speak demo does not follow, so cues 0 and 1 have
        // to give the same text.
        EXPECT_EQ(ProductDemoView::sampleTranslationLine(Demo::speak, 1, chinese),
                  ProductDemoView::sampleTranslationLine(Demo::speak, 0, chinese));
    }
    EXPECT_EQ(ProductDemoView::sampleTranslationLine(Demo::video, 0, false),
              QStringLiteral("Ahora agárrate a la barandilla."));
    EXPECT_EQ(ProductDemoView::sampleTranslationLine(Demo::video, 1, false),
              QStringLiteral("Mantén los ojos cerrados, no mires."));
    EXPECT_EQ(ProductDemoView::sampleTranslationLine(Demo::appAudio, 0, true), QStringLiteral("现在抓住栏杆。"));
    EXPECT_EQ(ProductDemoView::sampleTranslationLine(Demo::appAudio, 1, true), QStringLiteral("闭上眼睛，别偷看。"));
}

// The film's own cue, published as it plays past the second shot, switches the subtitle pair at once.
TEST_F(ProductDemoFixture, TheFilmsCueSwitchesTheSubtitlePair)
{
    auto view = card(Demo::video, false);
    ASSERT_NE(part<OnboardingFilmPreview>(view.get(), "product-demo-film"), nullptr);
    EXPECT_EQ(subtitleSource(view.get())->text(), QStringLiteral("Now hold on to the railing."));
    EXPECT_EQ(subtitleTranslation(view.get())->text(), QStringLiteral("Ahora agárrate a la barandilla."));

    // Fetched after card(), since the engine is made by the factory that the card's film was
    // given.
    FakeMediaEngine* engine = engines.last();
    ASSERT_NE(engine, nullptr);
    pass(200ms);
    EXPECT_GT(engine->plays, 0) << "a shown card plays its film";
    // Forcing the time changes the engine alone. The labels are read only after 300 ms more of
    // virtual time, in which the film's observer ticks and can pass on the cue for 2.1 s.
    engine->forceTime(2100);
    pass(300ms);
    EXPECT_EQ(subtitleSource(view.get())->text(), QStringLiteral("Keep your eyes closed, don't peek."));
    EXPECT_EQ(subtitleTranslation(view.get())->text(), QStringLiteral("Mantén los ojos cerrados, no mires."));

    // The next loop comes round to the first pair.
    engine->forceTime(100);
    // Jumping back to 100 ms plays the part of a new loop, so the cue has to be able to go down as
    // well as up.
    pass(300ms);
    EXPECT_EQ(subtitleSource(view.get())->text(), QStringLiteral("Now hold on to the railing."));
}

TEST_F(ProductDemoFixture, UnderReduceMotionTheFilmStaysStillOnTheFirstPair)
{
    // Set before the card is made, so the film never has a moment in which it may start.
    source->setReduceMotion(true);
    auto view = card(Demo::appAudio, false);
    FakeMediaEngine* engine = engines.last();
    ASSERT_NE(engine, nullptr);
    // Longer than the 200 ms after which the test above already sees the film playing, so a count
    // of 0 is not just a late start.
    pass(500ms);
    EXPECT_EQ(engine->plays, 0);
    EXPECT_EQ(subtitleSource(view.get())->text(), QStringLiteral("Now hold on to the railing."));
}

// The segment to click, the content it stands for, and which of the two subtitle lines must then
// be visible.
struct ContentCase
{
    // Index in the picker's order, starting at 0; it must be below the count of 3 that the test
    // asserts before using it.
    int segment;
    Content content;
    bool source;
    bool translation;
};

class ProductDemoContentTest : public ProductDemoFixture, public ::testing::WithParamInterface<ContentCase>
{
};

// The video demo's picker chooses the lines of the subtitle box.
TEST_P(ProductDemoContentTest, ThePickerChoosesTheSubtitleLines)
{
    const ContentCase& c = GetParam();
    auto view = card(Demo::video, false);
    MacSegmentedPicker* picker = contentPicker(view.get());
    ASSERT_NE(picker, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(picker);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Subtitle content"));
    // A fatal check, because the lines below index into the list.
    ASSERT_EQ(segmentsOf(*picker).size(), 3u);
    EXPECT_EQ(segmentsOf(*picker)[0]->text(), QStringLiteral("Bilingual"));
    EXPECT_EQ(segmentsOf(*picker)[1]->text(), QStringLiteral("Original"));
    EXPECT_EQ(segmentsOf(*picker)[2]->text(), QStringLiteral("Translation"));

    QTest::mouseClick(segmentsOf(*picker)[std::size_t(c.segment)], Qt::LeftButton);
    // The picker holds its choice as the enum's int value in a QVariant, so the expected value is
    // converted in the same way.
    EXPECT_EQ(picker->selection(), QVariant::fromValue(int(c.content)));
    // isVisibleTo asks about the label relative to the card, so the answer does not depend on
    // whether the window itself is on screen.
    EXPECT_EQ(subtitleSource(view.get())->isVisibleTo(view.get()), c.source);
    EXPECT_EQ(subtitleTranslation(view.get())->isVisibleTo(view.get()), c.translation);
    // The box holds just what it shows.
    QWidget* box = part(view.get(), "product-demo-subtitles");
    // The comparison below relies on the box being placed in the screen's own coordinates. Events
    // are processed first so that the layout has taken in the line that was just hidden; the box
    // must then still end on the screen's bottom row.
    QWidget* screen = part(view.get(), "product-demo-screen");
    QCoreApplication::processEvents();
    EXPECT_EQ(box->geometry().bottom(), screen->rect().bottom());
    if (c.source && c.translation) {
        EXPECT_LT(subtitleSource(view.get())->geometry().bottom(), subtitleTranslation(view.get())->geometry().top());
    }
}

// Index and content are given separately, so the cases do not assume that the enum's values follow
// the order of the segments.
INSTANTIATE_TEST_SUITE_P(Choices, ProductDemoContentTest,
                         ::testing::Values(ContentCase{0, Content::bilingual, true, true},
                                           ContentCase{1, Content::original, true, false},
                                           ContentCase{2, Content::translation, false, true}));

// Another demo gets a card of its own, which starts bilingual whatever the last one showed.
TEST_F(ProductDemoFixture, AnotherDemoStartsBilingual)
{
    // Goes through the explore page, not card(), because the page is what replaces one demo's card
    // by another.
    TourExplorePage explore(ProductDemoView::Film{engines.factory(), clock}, {QStringLiteral("en")}, false);
    explore.resize(TourExplorePage::maximumWidth, 900);
    explore.show();
    explore.showDemo(Demo::video);
    QCoreApplication::processEvents();
    // The card on screen; a left one waits, hidden, for its deletion.
    const auto shownCard = [&explore]() -> ProductDemoView* {
        for (ProductDemoView* view : explore.findChildren<ProductDemoView*>(QStringLiteral("product-demo"))) {
            if (view->isVisibleTo(&explore)) {
                return view;
            }
        }
        return nullptr;
    };
    ProductDemoView* video = shownCard();
    ASSERT_NE(video, nullptr);
    // Without a choice other than bilingual, the check at the end would prove nothing; the
    // assertion after it makes sure that the choice took effect.
    chooseContent(video, Content::original);
    ASSERT_FALSE(subtitleTranslation(video)->isVisibleTo(video));

    explore.showDemo(Demo::appAudio);
    QCoreApplication::processEvents();
    ProductDemoView* view = shownCard();
    ASSERT_NE(view, nullptr);
    // Just the address of the old card is compared. It must not be read from here on, because the
    // page has given the card up for deletion.
    EXPECT_NE(view, video);
    // With no picker on this card, a user could not bring back a hidden line, so both have to be
    // visible from the start.
    EXPECT_EQ(contentPicker(view), nullptr) << "app audio has no picker";
    EXPECT_EQ(subtitleSource(view)->text(), QStringLiteral("Now hold on to the railing."));
    EXPECT_TRUE(subtitleSource(view)->isVisibleTo(view));
    EXPECT_TRUE(subtitleTranslation(view)->isVisibleTo(view));
    auto* floating = view->findChild<QWidget*>(QStringLiteral("product-demo-floating"));
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(labelTexts(floating).contains(QStringLiteral("Floating subtitles")));
}

TEST_F(ProductDemoFixture, TheReadDemoNamesItsTitleAndHintAlike)
{
    auto view = card(Demo::read, false);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("product-demo-title"))->text(),
              QStringLiteral("Translate selected text"));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("product-demo-hint"))->text(),
              QStringLiteral("Translate selected text"));
    ASSERT_NE(view->findChild<KeyCap*>(), nullptr);
    EXPECT_EQ(view->findChild<KeyCap*>()->label(), QStringLiteral("Ctrl+Alt+Super+T"));

    view = card(Demo::speak, false);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("product-demo-title"))->text(),
              QStringLiteral("Message practice"));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("product-demo-hint"))->text(),
              QStringLiteral("Hold · Speak · Release"));
    EXPECT_EQ(view->findChild<KeyCap*>()->label(), QStringLiteral("Ctrl+Alt"));
    // The spoken message is the whole content of this demo; unlike the read demo, it has no
    // result.
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("product-demo-result")), nullptr);
}

class ProductDemoSizesTest : public ProductDemoFixture, public ::testing::WithParamInterface<bool>
{
};

// Every size the compact card changes, all at once.
TEST_P(ProductDemoSizesTest, TheCompactCardUsesEveryCompactValue)
{
    // The parameter is the form of the card. In the expectations below, the compact value comes
    // before the colon and the regular one after it.
    const bool compact = GetParam();
    auto speech = card(Demo::interpretation, compact);
    const QMargins header = part(speech.get(), "product-demo-header")->layout()->contentsMargins();
    // Only the space above and below shrinks, from 16 to 8; the sides stay at 16 in both forms.
    EXPECT_EQ(header, QMargins(16, compact ? 8 : 16, 16, compact ? 8 : 16));
    QWidget* body = part(speech.get(), "product-demo-body");
    EXPECT_EQ(body->layout()->contentsMargins(),
              QMargins(compact ? 12 : 18, compact ? 12 : 18, compact ? 12 : 18, compact ? 12 : 18));
    // The height is a lower bound, as the texts may need more room, while the minimum is checked
    // exactly: 190 compact and 240 regular.
    EXPECT_GE(body->height(), compact ? 190 : 240);
    EXPECT_EQ(body->minimumHeight(), compact ? 190 : 240);
    auto* levelBars = part<DemoDecoration>(speech.get(), "product-demo-bars");
    ASSERT_NE(levelBars, nullptr);
    EXPECT_EQ(levelBars->height(), compact ? 28 : 40);
    auto* stopButton = part<DemoDecoration>(speech.get(), "product-demo-stop");
    ASSERT_NE(stopButton, nullptr);
    EXPECT_EQ(stopButton->size(), compact ? QSize(28, 28) : QSize(38, 38));
    auto* sourceCard = speech->findChild<RoundedFill*>(QStringLiteral("product-demo-source-card"));
    ASSERT_NE(sourceCard, nullptr);
    const int padding = compact ? 10 : 18;
    EXPECT_EQ(sourceCard->layout()->contentsMargins(), QMargins(padding, padding, padding, padding));
    EXPECT_EQ(subtitleSource(speech.get()), nullptr);

    auto media = card(Demo::video, compact);
    auto* film = part<OnboardingFilmPreview>(media.get(), "product-demo-film");
    ASSERT_NE(film, nullptr);
    QWidget* screen = part(media.get(), "product-demo-screen");
    // Film and screen have the same width and height, so the film fills the screen without a
    // border.
    EXPECT_EQ(film->height(), compact ? 140 : 162);
    EXPECT_EQ(film->width(), screen->width());
    EXPECT_EQ(screen->height(), compact ? 140 : 162);

    auto writing = card(Demo::speak, compact);
    auto* textCard = writing->findChild<RoundedFill*>(QStringLiteral("product-demo-text-card"));
    ASSERT_NE(textCard, nullptr);
    EXPECT_GE(textCard->height(), compact ? 64 : 95);
    EXPECT_EQ(textCard->layout()->contentsMargins().left(), compact ? 14 : 20);

    // The same card turned compact in place keeps its film and its choices.
    chooseContent(media.get(), Content::translation);
    // The card still has the height of its old form, so it is given the new heightForWidth before
    // anything is measured, as card() does for a new one.
    media->setCompact(!compact);
    media->resize(520, media->heightForWidth(520));
    QCoreApplication::processEvents();
    // The same pointer shows that the film widget was kept and not rebuilt. The choice made above
    // serves the same purpose: a new card would start bilingual and show the source line again.
    EXPECT_EQ(part<OnboardingFilmPreview>(media.get(), "product-demo-film"), film);
    EXPECT_FALSE(subtitleSource(media.get())->isVisibleTo(media.get()));
    EXPECT_TRUE(subtitleTranslation(media.get())->isVisibleTo(media.get()));
    // The expectation is reversed here because the form was toggled: a card that began compact,
    // with a film 140 high, now has one of 162.
    EXPECT_EQ(film->height(), compact ? 162 : 140);
}

// Bool() runs false and then true; the names make the cases show as "regular" and "compact" in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Forms, ProductDemoSizesTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "compact" : "regular"; });

class ProductDemoLookTest : public ProductDemoFixture, public ::testing::WithParamInterface<Demo>
{
};

// Each demo, compact as the tour shows it in a window of the default size, and regular, light and
// dark: the card's surface in its rounded corners, the hairline, and the pane's own colours.
TEST_P(ProductDemoLookTest, LooksLikeAPreviewWindow)
{
    const Demo demo = GetParam();
    for (const bool compact : {true, false}) {
        auto view = card(demo, compact);
        QWidget* header = part(view.get(), "product-demo-header");
        // Stop button and screen are null for the demos that have none, so the checks for them
        // further down are conditional.
        QWidget* stopButton = part(view.get(), "product-demo-stop");
        QWidget* screen = part(view.get(), "product-demo-screen");
        // Demo number and form together keep the names apart: six demos in two forms give twelve.
        const QString name = QStringLiteral("product-demo-%1%2").arg(int(demo)).arg(compact ? "-compact" : "");
        // Every wrapped line gets the height its width needs: nothing is cut.
        for (const TintedLabel* label : view->findChildren<TintedLabel*>()) {
            if (label->isVisibleTo(view.get()) && label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
            }
        }
        // One call renders both schemes, so the loop below compares finished images. Positions
        // still come from the live widgets, mapped to the card's coordinates, which are those of
        // the image.
        const LightAndDark shots = screenshotsInLightAndDark(*view, *source, name, onboardingBackground);
        for (const bool dark : {false, true}) {
            const Appearance a = dark ? Appearance::dark : Appearance::light;
            const QImage& image = dark ? shots.dark : shots.light;
            SCOPED_TRACE(dark ? "dark" : "light");
            // Inside: the surface; the very corner: the page behind the rounded card.
            EXPECT_TRUE(pixelNear(image, view->width() / 2, header->height() / 2, OnboardingPalette::surface(a)));
            EXPECT_TRUE(pixelNear(image, 1, 1, onboardingBackground(dark)));
            // The hairline along the top edge.
            EXPECT_TRUE(pixelNear(image, view->width() / 2, 0,
                                  over(Palette::primary(a, 0.075), OnboardingPalette::surface(a)), 4));
            // The window's first dot, in no platform's colours.
            const QWidget* dots = header->findChild<DemoDecoration*>();
            // A point inside the first dot, at (4, 4) from the decoration's own corner. The dot is
            // translucent, so the expected colour is computed by laying it over the card's
            // surface.
            const QPoint first = dots->mapTo(view.get(), QPoint(4, 4));
            EXPECT_TRUE(
                pixelNear(image, first.x(), first.y(),
                          over(Palette::primary(a, DemoDecoration::windowDotAlpha), OnboardingPalette::surface(a)), 6));
            if (stopButton != nullptr) {
                // The sample point lies 3 pixels inside the lower edge of the circle. For the
                // compact button, 28 high, that is 14 - 3 = 11 below the centre; for the regular
                // one, 38 high, 19 - 3 = 16.
                const QPoint centre = stopButton->mapTo(view.get(), stopButton->rect().center());
                // Off the stop symbol, inside the red circle.
                const QPoint ring = centre + QPoint(0, stopButton->height() / 2 - 3);
                EXPECT_TRUE(pixelNear(image, ring.x(), ring.y(), Palette::red(a), 6));
            }
            if (screen != nullptr) {
                // The screen's top corner is rounded off into the card's surface.
                const QPoint corner = screen->mapTo(view.get(), QPoint(0, 0));
                // One pixel in from both edges is still outside the rounding, so the card's
                // surface shows there and not the film.
                EXPECT_TRUE(pixelNear(image, corner.x() + 1, corner.y() + 1, OnboardingPalette::surface(a), 6));
                // The subtitle box: black at 65 % over the film, so no channel is above 35 % (in its
                // bottom padding, clear of the text and of the rounded corners).
                const QWidget* box = part(view.get(), "product-demo-subtitles");
                // Half the width keeps away from the corners, and 4 up from the height stays below
                // the last line of text.
                const QPoint inBox = box->mapTo(view.get(), QPoint(box->width() / 2, box->height() - 4));
                const QColor shade = image.pixelColor(inBox);
                // Under black at 65 %, a white film pixel keeps 35 % of 255, about 89; the limit
                // of 92 leaves a little room for rounding. The brightest channel is tested, so the
                // check holds whatever frame the film shows.
                EXPECT_LE(std::max({shade.red(), shade.green(), shade.blue()}), 92);
            }
        }
    }
}

// The demos are listed by hand, so a new one has to be added here to be looked at. The case name
// is the demo's number, as GoogleTest allows only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Demos, ProductDemoLookTest,
                         ::testing::Values(Demo::interpretation, Demo::conversation, Demo::appAudio, Demo::video,
                                           Demo::speak, Demo::read),
                         [](const auto& info) { return std::to_string(int(info.param)); });

// The imitation controls and the artwork are never read out; the card's texts are.
TEST_F(ProductDemoFixture, DecorationsAreHiddenFromAccessibility)
{
    auto view = card(Demo::interpretation, false);
    // An empty accessible name leaves a screen reader nothing to say, and the attribute lets
    // clicks pass to what lies behind, so an imitation button does not act like a real one.
    for (DemoDecoration* decoration : view->findChildren<DemoDecoration*>()) {
        EXPECT_TRUE(decoration->accessibleName().isEmpty());
        EXPECT_TRUE(decoration->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    auto media = card(Demo::appAudio, false);
    EXPECT_TRUE(part(media.get(), "product-demo-film")->accessibleName().isEmpty());
    // The other half of the rule: the note that this is sample data has to remain a real label.
    const QStringList texts = labelTexts(media.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("Preview · Sample data")));
}

} // namespace
