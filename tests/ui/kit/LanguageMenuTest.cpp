/*
 * Tests the output language menu, its popover and the microphone level bars against an application
 * model built over fakes. The fixture joins the model and the kit environment on one virtual
 * clock, then hands the menu callbacks that merely record what the user picked. Menu tests start
 * the model and open the store first, because the menu stays disabled until then. They click real
 * child widgets and compare the recorded edits, the popover's visibility and the flag kept by the
 * floating bar. The bar tests paint into images and measure pixels, or compare a widget's
 * rendering with a direct painting of the same values.
 */
#include "support/AppModelFixture.h"

#include "LanguageRows.h"
#include "dictation/MacAudioRecorder.h"
#include "support/FindWidget.h"
#include "support/KitFixture.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/AudioBars.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/LanguageList.h"
#include "ui/kit/LanguageMenu.h"
#include "ui/kit/PopoverFrame.h"

#include <QAccessible>
#include <QPainter>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The central model over fakes, with a kit environment on the same virtual clock, and a user who
// has seen both guides so that a dictation starts straight away.
class LanguageMenuTest : public AppModelFixture
{
protected:
    LanguageMenuTest()
    {
        // Fixes the scheme before the environment is installed, so that screenshots and colours do
        // not begin from another one.
        source->setColorScheme(AppearanceSource::ColorScheme::light);
        environment.install();
        settings->setValue(QStringLiteral("product.guide.v1"), true);
        settings->setValue(AppModel::inputGuideKey(user), true);
    }

    LanguageEdits recordingEdits()
    {
        // Edits are only recorded, never written to the model. A menu opened again after a choice
        // therefore still works on the model's unchanged language and favourites.
        return {[this](const std::optional<QString>& tag) { outputs.push_back(tag); },
                [this](const QString& code) { favorites.append(code); }};
    }

    LanguageMenu& showMenu(bool compact)
    {
        // Replaces any earlier menu, so a reference returned by a previous call must not be used
        // afterwards.
        menu = std::make_unique<LanguageMenu>(model.get(), compact, recordingEdits());
        menu->resize(menu->sizeHint());
        // Room for the popover: above the regular form, below the compact one.
        menu->move(200, compact ? 20 : 520);
        menu->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
        return *menu;
    }

    // The menu's popover while it is shown; a closed one waits, hidden, for its deletion.
    static PopoverFrame* shownPopover(const LanguageMenu& menu)
    {
        // A menu that was opened twice can hold two popovers of this name until the first is
        // deleted, so visibility decides which one counts.
        for (PopoverFrame* popover : menu.findChildren<PopoverFrame*>(QStringLiteral("outputLanguagePopover"))) {
            if (popover->isVisible()) {
                return popover;
            }
        }
        return nullptr;
    }
    static LanguageList* shownList(const LanguageMenu& menu)
    {
        return find<LanguageList>(shownPopover(menu), QStringLiteral("languageList"));
    }

    std::shared_ptr<FixedAppearanceSource> source = std::make_shared<FixedAppearanceSource>();
    // Members are built in the order of declaration, so the source must stay above the environment
    // that takes it. The clock comes from the base class and exists already.
    KitEnvironment environment{source, clock};
    std::unique_ptr<LanguageMenu> menu;
    std::vector<std::optional<QString>> outputs;
    QStringList favorites;
};

TEST_F(LanguageMenuTest, IsDisabledWhileSignedOutAndWhileDictating)
{
    start();
    LanguageMenu& regular = showMenu(false);
    EXPECT_EQ(regular.objectName(), QStringLiteral("outputLanguage"));
    // The model has started but the store is not open yet, which is the signed-out state here.
    EXPECT_FALSE(regular.isEnabled());
    // Qt does not pass mouse presses on to a disabled widget, so no popover may appear.
    QTest::mouseClick(&regular, Qt::LeftButton);
    EXPECT_EQ(shownPopover(regular), nullptr);

    openStore();
    EXPECT_TRUE(regular.isEnabled());

    startListening();
    EXPECT_FALSE(regular.isEnabled());
    QTest::mouseClick(&regular, Qt::LeftButton);
    EXPECT_EQ(shownPopover(regular), nullptr);

    model->dictation()->resetDictation();
    // The return to idle is waited for rather than expected at once; only then is the menu checked
    // again.
    ASSERT_TRUE(settle([this] { return model->dictation()->phase() == DictationPhase::idle; }));
    EXPECT_TRUE(regular.isEnabled());
}

struct LabelCase
{
    bool compact;
    const char* label;
};

class LanguageMenuLabel : public LanguageMenuTest, public ::testing::WithParamInterface<LabelCase>
{
};

TEST_P(LanguageMenuLabel, NamesTheDefaultOutputLanguage)
{
    start();
    openStore();
    LanguageMenu& shown = showMenu(GetParam().compact);
    EXPECT_EQ(shown.accessibleName(), QString::fromUtf8(GetParam().label));
    // Eight pixels of padding above and below one line of the 13-point medium font, with one pixel
    // allowed for rounding.
    EXPECT_NEAR(shown.height(), 8 + 8 + QFontMetrics(KitPainting::font(13, QFont::Medium)).height(), 1);
    const QString name = GetParam().compact ? QStringLiteral("language-menu-compact") : QStringLiteral("language-menu");
    if (GetParam().compact) {
        // The floating bar's dark surface under the white label.
        takeScreenshot(shown, name, QColor(28, 28, 30));
    } else {
        // The callback picks the page colour behind the menu for each scheme, so the dark picture
        // is not taken on a light page.
        screenshotsInLightAndDark(shown, *source, name, [](bool dark) {
            return Palette::pageBackground(dark ? Appearance::dark : Appearance::light);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(LanguageMenu, LanguageMenuLabel,
                         ::testing::Values(LabelCase{true, "Original"}, LabelCase{false, "Original language"}));

TEST_F(LanguageMenuTest, AChoiceSetsTheOutputLanguageAndClosesThePopover)
{
    start();
    openStore();
    LanguageMenu& regular = showMenu(false);
    QTest::mouseClick(&regular, Qt::LeftButton);
    ASSERT_NE(shownPopover(regular), nullptr);
    ASSERT_NE(find<LanguageChooser>(shownPopover(regular), QStringLiteral("languageChooser")), nullptr);
    LanguageList* list = shownList(regular);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->findChild<KitLabel*>(QStringLiteral("languageListTitle"))->text(),
              QStringLiteral("Output language"));
    // The fresh cache's favourites, and the original language checked.
    EXPECT_EQ(sectionHeaders(list), (QStringList{"Favorites", "All languages"}));
    EXPECT_TRUE(rowChecked(scrollToRow(list, QStringLiteral("Original language"))));
    EXPECT_TRUE(rowFavorite(scrollToRow(list, QStringLiteral("Simplified Chinese"))));
    // The regular form opens above itself.
    PopoverFrame* popover = shownPopover(regular);
    // The popover is a window of its own, so its geometry is in screen coordinates and the menu's
    // corner has to be mapped to them before comparing.
    EXPECT_LT(popover->geometry().bottom(), regular.mapToGlobal(QPoint(0, 0)).y());
    takeScreenshot(*popover, "language-menu-popover", Palette::pageBackground(Appearance::light));

    LanguageOptionRow* japanese = scrollToRow(list, languageName("ja"));
    ASSERT_NE(japanese, nullptr);
    EXPECT_TRUE(rowFavorite(japanese));
    // The star reports a favourite without choosing the language: the popover stays open for the
    // next row, and the French choice below is still the first recorded output.
    QTest::mouseClick(starButton(japanese), Qt::LeftButton);
    EXPECT_EQ(favorites, QStringList{"ja"});
    LanguageOptionRow* french = scrollToRow(list, languageName("fr"));
    ASSERT_NE(french, nullptr);
    QTest::mouseClick(chooseButton(french), Qt::LeftButton);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0], QStringLiteral("fr"));
    EXPECT_EQ(shownPopover(regular), nullptr);
    // The regular form leaves the floating bar alone.
    EXPECT_FALSE(model->bar()->barPopoverPresented());

    QTest::mouseClick(&regular, Qt::LeftButton);
    ASSERT_NE(shownPopover(regular), nullptr);
    // The list is looked up afresh because the earlier one belonged to the popover that has
    // closed.
    QTest::mouseClick(chooseButton(scrollToRow(shownList(regular), QStringLiteral("Original language"))),
                      Qt::LeftButton);
    ASSERT_EQ(outputs.size(), 2u);
    // The original language is reported as an empty optional, not as a language code.
    EXPECT_EQ(outputs[1], std::nullopt);
}

TEST_F(LanguageMenuTest, TheCompactPopoverIsReportedToTheFloatingBar)
{
    start();
    openStore();
    LanguageMenu& compact = showMenu(true);
    QTest::mouseClick(&compact, Qt::LeftButton);
    ASSERT_NE(shownPopover(compact), nullptr);
    EXPECT_TRUE(model->bar()->barPopoverPresented());
    // Below itself, in the dark scheme.
    PopoverFrame* popover = shownPopover(compact);
    EXPECT_GT(popover->geometry().top(), compact.mapToGlobal(QPoint(0, compact.height())).y() - 1);
    EXPECT_EQ(appearanceOf(find<LanguageChooser>(popover, QStringLiteral("languageChooser"))), Appearance::dark);
    takeScreenshot(*popover, "language-menu-compact-popover", QColor(28, 28, 30));

    // Dismissed by a click elsewhere.
    popover->hide();
    EXPECT_EQ(shownPopover(compact), nullptr);
    EXPECT_FALSE(model->bar()->barPopoverPresented());

    // Removed while its popover is open: the flag is cleared and the bar looks at the hover again.
    QTest::mouseClick(&compact, Qt::LeftButton);
    ASSERT_TRUE(model->bar()->barPopoverPresented());
    // Set while the popover is open, so the check after the menu's removal can see that the hover
    // has survived.
    model->bar()->setBarHovered(true);
    // Destroys the menu, so the compact reference is dead from here on and only the model is
    // examined.
    menu.reset();
    EXPECT_FALSE(model->bar()->barPopoverPresented());
    EXPECT_TRUE(model->bar()->barHovered());
}

class AudioBarsTest : public LanguageMenuTest
{
protected:
    // The images of painting `values` on black.
    static QImage paint(const std::array<double, AudioBars::barCount>& values)
    {
        // Uses the same size, format and black fill as the drawn helper, which lets the two images
        // be compared for equality.
        QImage image(AudioBars::frame, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        AudioBars::paint(painter, QRectF(QPointF(0, 0), QSizeF(AudioBars::frame)), values);
        return image;
    }
    // The bars as `bars` draws them now, on black.
    static QImage drawn(AudioBars& bars)
    {
        QImage image(AudioBars::frame, QImage::Format_RGB32);
        image.fill(Qt::black);
        // Draws without the widget's window background, which would otherwise cover the black fill
        // and spoil the comparison.
        bars.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    // The painted height of bar i, measured along its middle column.
    static int barHeight(const QImage& image, int i)
    {
        // Eleven bars of 3 with ten gaps of 3 take 63 of the 78 pixels, leaving 7.5 on each side.
        // Bar 0 is thus centred on 9, and each further bar lies 6 to the right.
        const int x = 9 + 6 * i;
        int lit = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Counts only pixels brighter than 100 of 255, so faint antialiased edges add nothing
            // to the height.
            lit += qGray(image.pixel(x, y)) > 100 ? 1 : 0;
        }
        return lit;
    }
};

// Heights grow evenly from 3 to 28: a value of 0.5 gives 3 + 0.5 * 25 = 15.5, listed as 16 and
// covered by the tolerance of one pixel.
struct BarCase
{
    double value;
    int height;
};

class AudioBarsGeometry : public AudioBarsTest, public ::testing::WithParamInterface<BarCase>
{
};

TEST_P(AudioBarsGeometry, ElevenBarsThreeWideSpacedThreeFromThreeToTwentyEightTall)
{
    std::array<double, AudioBars::barCount> values{};
    values.fill(GetParam().value);
    const QImage image = paint(values);
    for (int i = 0; i < AudioBars::barCount; ++i) {
        EXPECT_NEAR(barHeight(image, i), GetParam().height, 1) << "bar " << i;
        // Three wide: the columns beside the bar's three are dark, its middle one lit.
        EXPECT_LT(qGray(image.pixel(6 + 6 * i, 15)), 60) << "bar " << i;
        // Row 15 runs through the middle of the 30-high frame, so it meets even a bar that is only
        // 3 tall.
        EXPECT_GT(qGray(image.pixel(9 + 6 * i, 15)), 200) << "bar " << i;
    }
    // Nothing beyond the eleventh bar, centred in the 78-wide frame.
    EXPECT_LT(qGray(image.pixel(72, 15)), 60);
    // The first bar begins near 7.5 and the last ends near 70.5, so columns 4 and 72 fall in the
    // margins.
    EXPECT_LT(qGray(image.pixel(4, 15)), 60);
}

INSTANTIATE_TEST_SUITE_P(AudioBars, AudioBarsGeometry,
                         ::testing::Values(BarCase{0, 3}, BarCase{0.5, 16}, BarCase{1, 28}));

struct LevelCase
{
    double level;
    const char* reading;
};

// Builds on the kit fixture alone, since the reading depends on the activity handed in and needs
// no model.
class AudioBarsReading : public KitFixture, public ::testing::WithParamInterface<LevelCase>
{
};

TEST_P(AudioBarsReading, SaysWhetherAVoiceIsHeard)
{
    AudioBars bars;
    MicrophoneActivity activity;
    activity.level = GetParam().level;
    bars.setActivity(activity, false);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bars);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Value), QString::fromUtf8(GetParam().reading));
}

// The pair 0.03 and 0.031 pins the boundary: a level of exactly 0.03 still counts as silence, and
// only a higher one as a voice.
INSTANTIATE_TEST_SUITE_P(AudioBars, AudioBarsReading,
                         ::testing::Values(LevelCase{0, "Listening"}, LevelCase{0.03, "Listening"},
                                           LevelCase{0.031, "Hearing your voice"}, LevelCase{1, "Hearing your voice"}));

TEST_F(AudioBarsTest, FollowTheModelsMicrophoneActivityWhileADictationRecords)
{
    start();
    openStore();
    // Driven as a view drives them: from the model's published activity.
    AudioBars bars;
    // Sets the starting value by hand, because the signal connected next reports changes only.
    bars.setActivity(model->dictation()->microphoneActivity(), false);
    // Passing the bars as the context object ends the connection when they are destroyed, so the
    // lambda cannot run on a dead reference.
    QObject::connect(model->dictation(), &DictationSession::microphoneActivityChanged, &bars,
                     [&bars, this] { bars.setActivity(model->dictation()->microphoneActivity()); });
    bars.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bars));
    EXPECT_EQ(bars.size(), QSize(78, 30));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bars);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Microphone level"));
    // The bars appear to assistive technology as a single element with a name and a value, not as
    // eleven parts.
    EXPECT_EQ(accessible->childCount(), 0);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("Listening"));

    startListening();
    record(0.5);
    const MicrophoneActivity activity = model->dictation()->microphoneActivity();
    EXPECT_EQ(activity, recorder->activity());
    // Makes sure the fake recording is loud enough for the voice reading expected further down;
    // otherwise that check would fail for a misleading reason.
    ASSERT_GT(activity.level, 0.03);
    // One metering interval later the animation has arrived at the published bars.
    clock->advance(AudioBars::animationDuration);
    // Compares the whole image with a direct painting of the published values, so height, position
    // and colour must all agree.
    EXPECT_EQ(drawn(bars), paint(activity.bars));
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("Hearing your voice"));
    takeScreenshot(bars, "audio-bars", QColor(28, 28, 30));

    // Under reduce motion every bar shows the level, at once.
    source->setReduceMotion(true);
    // Records again after the switch so that fresh activity reaches the bars. The test adds no
    // wait for the animation before drawing, unlike in the check above.
    record(0.1);
    std::array<double, AudioBars::barCount> level{};
    // All eleven entries receive the same overall level, replacing the separate values that the
    // bars showed before.
    level.fill(model->dictation()->microphoneActivity().level);
    EXPECT_EQ(drawn(bars), paint(level));
    takeScreenshot(bars, "audio-bars-reduce-motion", QColor(28, 28, 30));
}

} // namespace
