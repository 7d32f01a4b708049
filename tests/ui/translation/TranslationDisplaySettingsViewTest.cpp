/*
 * Drives the display settings widget through its child widgets and checks both directions of its
 * link with the model's presentation object. Clicks and key presses on the view must arrive in the
 * settings stored for the view's mode, and settings stored from outside must appear in the
 * controls. A test that calls setDisplaySettings() before make() checks how the view starts, and
 * one that calls it afterwards checks how the view follows a change. Parameterized suites cover
 * which blocks each mode has and where the sliders' ranges end.
 */
#include "ui/translation/TranslationDisplaySettingsView.h"

#include "TranslationViewFixture.h"
#include "support/PickerSegments.h"
#include "support/PixelProbe.h"
#include "support/ScopedLocale.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/MacSegmentedPicker.h"

#include <QCheckBox>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using Content = TranslationDisplaySettings::Content;
using Layout = TranslationDisplaySettings::Layout;

// Shared start of the child widgets' object names. part() puts it in front, so "content" is looked
// up as "translation-display-content".
const QString prefix = QStringLiteral("translation-display-");

class TranslationDisplaySettingsViewTest : public TranslationViewFixture
{
protected:
    // Builds a new view on the inherited model, replacing an earlier one. Settings or a locale
    // that the view should start with have to be in place before this call.
    TranslationDisplaySettingsView& make(TranslationMode mode, bool overlayOnly = false)
    {
        view = std::make_unique<TranslationDisplaySettingsView>(model.get(), mode, overlayOnly);
        // heightForWidth() is negative for a widget without a height-for-width layout, so the size
        // hint's height stands in when it gives nothing usable.
        view->resize(316, view->heightForWidth(316) > 0 ? view->heightForWidth(316) : view->sizeHint().height());
        view->show();
        return *view;
    }

    // The default type is enough to test for presence or read an accessible name. Tests name the
    // concrete class when they need its own methods, such as a slider's value().
    template <typename T = QWidget>
    T* part(const QString& name)
    {
        return shown<T>(*view, prefix + name);
    }

    // The view holds a raw pointer to the model. As a member of the derived class it is destroyed
    // before the inherited model, which keeps that pointer valid for the view's whole life.
    std::unique_ptr<TranslationDisplaySettingsView> view;
};

struct SectionCase
{
    // Becomes part of the test's name, so it has to be unique in its suite and made of letters,
    // digits and underscores only.
    const char* name;
    TranslationMode mode;
    bool overlayOnly;
    std::set<std::string> sections;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one the fixture already has.
class DisplaySections : public TranslationDisplaySettingsViewTest, public ::testing::WithParamInterface<SectionCase>
{
};

TEST_P(DisplaySections, ShowExactlyTheBlocksOfTheModeAndKind)
{
    const SectionCase& c = GetParam();
    make(c.mode, c.overlayOnly);
    std::set<std::string> present;
    // Only the names in this list are looked up. A new block has to be added here and to the
    // expected sets before the test can notice it.
    for (const char* section : {"title", "content", "layout", "transcript-font", "divider", "overlay-font"}) {
        if (part(QString::fromLatin1(section))) {
            present.insert(section);
        }
    }
    EXPECT_EQ(present, c.sections);
}

const std::set<std::string> everything{"title", "content", "layout", "transcript-font", "divider", "overlay-font"};
const std::set<std::string> overlayOnly{"title", "content", "overlay-font"};

// The two overlay-only cases use different modes but expect the same set, so the flag outweighs
// the mode. Media without the flag expects everything except "layout".
INSTANTIATE_TEST_SUITE_P(
    TranslationDisplaySettingsView, DisplaySections,
    ::testing::Values(SectionCase{"Microphone", TranslationMode::microphone, false, everything},
                      SectionCase{"SystemAudio", TranslationMode::systemAudio, false, everything},
                      SectionCase{"MediaHasNoDisplayMode",
                                  TranslationMode::media,
                                  false,
                                  {"title", "content", "transcript-font", "divider", "overlay-font"}},
                      SectionCase{"OverlayOnly", TranslationMode::conversation, true, overlayOnly},
                      SectionCase{"MediaOverlayOnly", TranslationMode::media, true, overlayOnly}),
    [](const ::testing::TestParamInfo<SectionCase>& info) { return std::string(info.param.name); });

TEST_F(TranslationDisplaySettingsViewTest, LabelsTheBlocksAndThePickersValues)
{
    make(TranslationMode::microphone);
    EXPECT_EQ(part<KitLabel>(QStringLiteral("title"))->text(), QStringLiteral("Display settings"));
    EXPECT_EQ(part(QStringLiteral("content"))->accessibleName(), QStringLiteral("Subtitle content"));
    EXPECT_EQ(part(QStringLiteral("layout"))->accessibleName(), QStringLiteral("Display mode"));
    EXPECT_EQ(part<KitLabel>(QStringLiteral("transcript-title"))->text(), QStringLiteral("Transcript font"));
    EXPECT_EQ(part<KitLabel>(QStringLiteral("overlay-title"))->text(), QStringLiteral("Floating subtitle font"));
    EXPECT_EQ(part<QSlider>(QStringLiteral("overlay-size"))->accessibleName(),
              QStringLiteral("Floating subtitle font"));
    EXPECT_EQ(part<QCheckBox>(QStringLiteral("transcript-bold"))->text(), QStringLiteral("Bold text"));
    // The lists are compared in order. Other tests click segments by index, so at(1) means
    // "Original" here and "Text mode" in the layout picker.
    QStringList contents;
    for (const PickerSegment* segment : segmentsOf(*part<MacSegmentedPicker>(QStringLiteral("content")))) {
        contents.append(segment->text());
    }
    EXPECT_EQ(contents, (QStringList{"Bilingual", "Original", "Translation"}));
    QStringList layouts;
    for (const PickerSegment* segment : segmentsOf(*part<MacSegmentedPicker>(QStringLiteral("layout")))) {
        layouts.append(segment->text());
    }
    EXPECT_EQ(layouts, (QStringList{"Subtitle mode", "Text mode"}));
}

struct SliderEndCase
{
    const char* name;
    const char* block;
    Qt::Key key;
    // A pointer to member lets one test body read whichever size the case is about: fontSize for
    // the transcript block, overlayFontSize for the overlay block.
    double TranslationDisplaySettings::*field;
    double stored;
};

class SliderEnds : public TranslationDisplaySettingsViewTest, public ::testing::WithParamInterface<SliderEndCase>
{
};

TEST_P(SliderEnds, StoreTheRangesEnd)
{
    const SliderEndCase& c = GetParam();
    make(TranslationMode::microphone);
    auto* slider = part<QSlider>(QString::fromLatin1(c.block) + QStringLiteral("-size"));
    ASSERT_NE(slider, nullptr);
    // Home and End move a QSlider to its minimum and maximum, so the stored value shows the range
    // without reading it from the slider.
    QTest::keyClick(slider, c.key);
    EXPECT_EQ(model->presentation()->displaySettings(TranslationMode::microphone).*c.field, c.stored);
    EXPECT_EQ(part<KitLabel>(QString::fromLatin1(c.block) + QStringLiteral("-size-label"))->text(),
              QString::number(int(c.stored)));
}

INSTANTIATE_TEST_SUITE_P(
    TranslationDisplaySettingsView, SliderEnds,
    ::testing::Values(
        SliderEndCase{"TranscriptLowest", "transcript", Qt::Key_Home, &TranslationDisplaySettings::fontSize, 12},
        SliderEndCase{"TranscriptHighest", "transcript", Qt::Key_End, &TranslationDisplaySettings::fontSize, 32},
        SliderEndCase{"OverlayLowest", "overlay", Qt::Key_Home, &TranslationDisplaySettings::overlayFontSize, 14},
        SliderEndCase{"OverlayHighest", "overlay", Qt::Key_End, &TranslationDisplaySettings::overlayFontSize, 36}),
    [](const ::testing::TestParamInfo<SliderEndCase>& info) { return std::string(info.param.name); });

TEST_F(TranslationDisplaySettingsViewTest, EveryStepOfASliderIsStoredAtOnce)
{
    make(TranslationMode::conversation);
    auto* slider = part<QSlider>(QStringLiteral("transcript-size"));
    QList<double> stored;
    // Reading the settings inside the signal shows that the value is already stored when listeners
    // hear of it. Comparing the whole list also demands exactly one signal for each key press.
    QObject::connect(model->presentation(), &TranslationPresentation::displayPreferencesChanged, [&] {
        stored.append(model->presentation()->displaySettings(TranslationMode::conversation).fontSize);
    });
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Left);
    // The default size is 20, so right, right, left gives 21, 22, 21.
    EXPECT_EQ(stored, (QList<double>{21, 22, 21}));
}

TEST_F(TranslationDisplaySettingsViewTest, AChangeForOneModeLeavesTheOthersUntouched)
{
    // The conversation settings differ from the defaults beforehand. A view that wrote to the
    // wrong mode or reset the others would therefore show up.
    TranslationDisplaySettings conversation;
    conversation.layout = Layout::text;
    conversation.fontSize = 15;
    model->presentation()->setDisplaySettings(conversation, TranslationMode::conversation);

    make(TranslationMode::microphone);
    QTest::mouseClick(segmentsOf(*part<MacSegmentedPicker>(QStringLiteral("content"))).at(1), Qt::LeftButton);
    QTest::mouseClick(segmentsOf(*part<MacSegmentedPicker>(QStringLiteral("layout"))).at(1), Qt::LeftButton);
    part<QCheckBox>(QStringLiteral("overlay-bold"))->click();
    QTest::keyClick(part<QSlider>(QStringLiteral("transcript-size")), Qt::Key_End);

    // Starts from the defaults and sets only the four fields the clicks and the key changed, so a
    // change to any other compared field fails as well.
    TranslationDisplaySettings microphone;
    microphone.content = Content::original;
    microphone.layout = Layout::text;
    microphone.overlayBold = true;
    microphone.fontSize = 32;
    EXPECT_EQ(model->presentation()->displaySettings(TranslationMode::microphone), microphone);
    EXPECT_EQ(model->presentation()->displaySettings(TranslationMode::conversation), conversation);
    EXPECT_EQ(model->presentation()->displaySettings(TranslationMode::systemAudio), TranslationDisplaySettings{});
    EXPECT_EQ(model->presentation()->displaySettings(TranslationMode::media), TranslationDisplaySettings{});
}

TEST_F(TranslationDisplaySettingsViewTest, FollowsSettingsStoredElsewhere)
{
    make(TranslationMode::systemAudio);
    // Taken at the default font size, as the height the preview must exceed once the size is 30.
    const int smallPreview = part(QStringLiteral("transcript-preview"))->height();
    // Both sizes lie inside their sliders' ranges, 30 within 12 to 32 and 15 within 14 to 36, so
    // the sliders can show them without clamping.
    TranslationDisplaySettings settings;
    settings.content = Content::translation;
    settings.layout = Layout::text;
    settings.fontSize = 30;
    settings.bold = true;
    settings.overlayFontSize = 15;
    model->presentation()->setDisplaySettings(settings, TranslationMode::systemAudio);
    // Lets queued updates and layout requests run before the controls are read.
    QCoreApplication::processEvents();

    EXPECT_EQ(part<MacSegmentedPicker>(QStringLiteral("content"))->selection().toInt(), int(Content::translation));
    EXPECT_EQ(part<MacSegmentedPicker>(QStringLiteral("layout"))->selection().toInt(), int(Layout::text));
    EXPECT_EQ(part<QSlider>(QStringLiteral("transcript-size"))->value(), 30);
    EXPECT_TRUE(part<QCheckBox>(QStringLiteral("transcript-bold"))->isChecked());
    EXPECT_EQ(part<QSlider>(QStringLiteral("overlay-size"))->value(), 15);
    EXPECT_EQ(part<KitLabel>(QStringLiteral("overlay-size-label"))->text(), QStringLiteral("15"));
    // Showing the stored values writes nothing back.
    EXPECT_EQ(model->presentation()->displaySettings(TranslationMode::systemAudio), settings);
    // The larger font needs more height than the view was first given. The preview can only grow
    // once the view has its new height for the same width.
    view->resize(view->width(), view->heightForWidth(view->width()));
    QCoreApplication::processEvents();
    EXPECT_GT(part(QStringLiteral("transcript-preview"))->height(), smallPreview);
}

TEST_F(TranslationDisplaySettingsViewTest, TheSizeReadsAsAWholeNumberInTheLocalesDigits)
{
    TranslationDisplaySettings settings;
    // The fraction must not reach the label: 20.4 reads as 20.
    settings.fontSize = 20.4;
    model->presentation()->setDisplaySettings(settings, TranslationMode::microphone);
    // Has to be set before make(), so that the label is written under this locale.
    const ScopedLocale arabic(QStringLiteral("ar_EG"));
    make(TranslationMode::microphone);
    EXPECT_EQ(part<KitLabel>(QStringLiteral("transcript-size-label"))->text(), QLocale().toString(20));
    // Makes sure that the locale really has digits of its own. Otherwise the check above would
    // also pass for a label in Latin digits.
    EXPECT_NE(QLocale().toString(20), QStringLiteral("20"));
}

TEST_F(TranslationDisplaySettingsViewTest, ThePreviewIsAWashedCardWithRadiusTenInBothAppearances)
{
    TranslationDisplaySettings settings;
    settings.bold = true;
    settings.fontSize = 26;
    model->presentation()->setDisplaySettings(settings, TranslationMode::microphone);
    make(TranslationMode::microphone);
    view->resize(316, view->heightForWidth(316));
    // The layout has to be settled before the preview's position is taken, because the pixels
    // probed below are counted from it.
    QCoreApplication::processEvents();
    const QWidget* preview = part(QStringLiteral("transcript-preview"));
    const QPoint at = preview->mapTo(view.get(), QPoint(0, 0));
    const auto background = [](bool dark) { return Palette::surface(dark ? Appearance::dark : Appearance::light); };
    const LightAndDark shots =
        screenshotsInLightAndDark(*view, *source, QStringLiteral("display-settings"), background);
    for (const bool dark : {false, true}) {
        const QImage& image = dark ? shots.dark : shots.light;
        const Appearance a = dark ? Appearance::dark : Appearance::light;
        // The fill is laid over the page's background to get the colour expected on screen.
        const QColor card = over(Palette::fieldFill(a), background(dark));
        // Inside the straight top edge, past the corner's radius, and just outside the rounded corner.
        EXPECT_TRUE(pixelNear(image, at.x() + 11, at.y() + 1, card)) << (dark ? "dark" : "light");
        // With a radius of 10 the corner's arc is centred 10 pixels in from both edges. The middle
        // of pixel (1, 1) is 8.5 pixels from that centre each way, about 12 in all, so it lies
        // outside the card. At 11 along either edge the side is already straight.
        EXPECT_TRUE(pixelNear(image, at.x() + 1, at.y() + 1, background(dark))) << (dark ? "dark" : "light");
        EXPECT_TRUE(pixelNear(image, at.x() + 1, at.y() + 11, card)) << (dark ? "dark" : "light");
    }
}

} // namespace
