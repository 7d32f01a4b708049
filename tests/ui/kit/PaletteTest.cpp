/*
 * Pins the kit's colours to exact values in the light, dark and unknown appearances, then checks
 * that live widgets follow a change of appearance. The value tests are tables run through
 * parameterized tests, so a new palette entry or mode needs one more row. The live tests change
 * the scheme on the fixture's source, read the result from its environment, and grab a small
 * widget's pixels to see what is really painted.
 */
#include "support/KitFixture.h"

#include "ui/kit/Palette.h"
#include "ui/kit/TranslationModeLook.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Expected colours are written 0xAARRGGBB and compared through `rgba()`, so the opacity is pinned
// too: 0xFF007AFF is a fully opaque blue.
struct PaletteCase
{
    Palette::Entry entry;
    QRgb light;
    QRgb dark;
};

class PaletteValues : public ::testing::TestWithParam<PaletteCase>
{
};

TEST_P(PaletteValues, LightDarkAndUnknownAppearances)
{
    const PaletteCase& c = GetParam();
    EXPECT_EQ(Palette::color(c.entry, Appearance::light).rgba(), c.light);
    EXPECT_EQ(Palette::color(c.entry, Appearance::dark).rgba(), c.dark);
    // An appearance that is neither light nor dark draws the light value.
    EXPECT_EQ(Palette::color(c.entry, Appearance::unknown).rgba(), c.light);
}

// `accent` and `actionTint` share their values but are separate entries, so each has its own row
// and one can change without the other.
INSTANTIATE_TEST_SUITE_P(Entries, PaletteValues,
                         ::testing::Values(PaletteCase{Palette::Entry::accent, 0xFF007AFF, 0xFF0A84FF},
                                           PaletteCase{Palette::Entry::actionTint, 0xFF007AFF, 0xFF0A84FF},
                                           PaletteCase{Palette::Entry::surface, 0xFFFFFFFF, 0xFF1E1E1E},
                                           PaletteCase{Palette::Entry::pageBackground, 0xFFF8F8F8, 0xFF121212},
                                           PaletteCase{Palette::Entry::journeyBackground, 0xFFF9FAFC, 0xFF0E1117},
                                           PaletteCase{Palette::Entry::journeySurface, 0xFFFFFFFF, 0xFF181C26},
                                           PaletteCase{Palette::Entry::journeyInk, 0xFF121F33, 0xFFFFFFFF},
                                           PaletteCase{Palette::Entry::tourPurple, 0xFF6E4FA6, 0xFFB49BE7},
                                           PaletteCase{Palette::Entry::tourTeal, 0xFF197566, 0xFF6ABFAC},
                                           PaletteCase{Palette::Entry::red, 0xFFFF3B30, 0xFFFF453A},
                                           PaletteCase{Palette::Entry::orange, 0xFFFF9500, 0xFFFF9F0A},
                                           PaletteCase{Palette::Entry::green, 0xFF34C759, 0xFF30D158}));

// One mode with the look it must have; the title and symbol are UTF-8, and the symbol must be the
// same in both appearances.
struct ModeCase
{
    TranslationMode mode;
    const char* title;
    const char* symbol;
    QRgb light;
    QRgb dark;
};

class ModeLooks : public ::testing::TestWithParam<ModeCase>
{
};

// Microphone and application audio take the standard red and blue of the appearance; conversation
// and media keep one green and one orange in both.
TEST_P(ModeLooks, TitleSymbolAndTintInBothAppearances)
{
    const ModeCase& c = GetParam();
    const TranslationModeLook light = TranslationModeLook::of(c.mode, Appearance::light);
    const TranslationModeLook dark = TranslationModeLook::of(c.mode, Appearance::dark);
    EXPECT_EQ(light.title, QString::fromUtf8(c.title));
    EXPECT_EQ(light.symbol, QString::fromUtf8(c.symbol));
    EXPECT_EQ(dark.symbol, light.symbol);
    EXPECT_EQ(light.tint.rgba(), c.light);
    EXPECT_EQ(dark.tint.rgba(), c.dark);
    // Falls back to light as the palette does, which matters for the modes whose two tints differ,
    // such as 0xFFFF3B30 and 0xFFFF453A for the microphone.
    EXPECT_EQ(TranslationModeLook::of(c.mode, Appearance::unknown).tint, light.tint);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeLooks,
    ::testing::Values(ModeCase{TranslationMode::microphone, "Live interpretation", "mic.fill", 0xFFFF3B30, 0xFFFF453A},
                      ModeCase{TranslationMode::conversation, "Conversation", "bubble.left.and.bubble.right.fill",
                               0xFF34C759, 0xFF34C759},
                      ModeCase{TranslationMode::systemAudio, "App audio", "play.tv.fill", 0xFF007AFF, 0xFF0A84FF},
                      ModeCase{TranslationMode::media, "Video & audio files", "film.fill", 0xFFFF9500, 0xFFFF9500}));

// The first argument is whether the control is enabled, the second whether it is pressed. Disabled
// wins: (false, true) gives 0.35 like (false, false), not a product with the pressed 0.6.
TEST(PaletteTest, ControlOpacityDimsPressedAndMoreSoDisabled)
{
    EXPECT_EQ(Palette::controlOpacity(true, false), 1.0);
    EXPECT_EQ(Palette::controlOpacity(true, true), 0.6);
    EXPECT_EQ(Palette::controlOpacity(false, false), 0.35);
    EXPECT_EQ(Palette::controlOpacity(false, true), 0.35);
}

TEST(PaletteTest, TranslucentEntriesArePrimaryAtTheirOpacity)
{
    for (const Appearance a : {Appearance::light, Appearance::dark}) {
        const QColor primary = Palette::primary(a);
        const QColor fill = Palette::fieldFill(a);
        const QColor hairline = Palette::hairline(a);
        // `rgb()` ignores the alpha, so colour and opacity are checked apart.
        EXPECT_EQ(fill.rgb(), primary.rgb());
        // The tolerance just covers rounding to 8 bits, where a step is 1/255: 0.045 becomes
        // 11/255, about 0.0431, which is 0.0019 off.
        EXPECT_NEAR(fill.alphaF(), 0.045, 0.002);
        EXPECT_EQ(hairline.rgb(), primary.rgb());
        EXPECT_NEAR(hairline.alphaF(), 0.075, 0.002);
    }
    // Without this, the loop would also pass with one primary colour for both appearances.
    EXPECT_NE(Palette::primary(Appearance::light).rgb(), Palette::primary(Appearance::dark).rgb());
}

// Kind 0 is the accent, 1 the value of `tourPurple` and 2 that of `tourTeal`.
TEST(PaletteTest, TourHighlightsByKind)
{
    EXPECT_EQ(Palette::tourHighlight(0, Appearance::dark), Palette::accent(Appearance::dark));
    EXPECT_EQ(Palette::tourHighlight(1, Appearance::light), QColor(0x6E, 0x4F, 0xA6));
    EXPECT_EQ(Palette::tourHighlight(2, Appearance::dark), QColor(0x6A, 0xBF, 0xAC));
}

// A widget that paints the accent, as every kit widget does, from the appearance at paint time.
class AccentSwatch : public QWidget
{
public:
    AccentSwatch()
    {
        resize(10, 10);
        // `qOverload<>` picks the `update` without arguments from its overloads. With `this` as
        // the receiver, the connection ends when the widget is destroyed.
        connect(&KitEnvironment::current(), &KitEnvironment::changed, this, qOverload<>(&QWidget::update));
    }
    int paints = 0;

protected:
    // Asks for the appearance on each paint and stores no colour; a colour kept from the
    // constructor would stay light after the switch.
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Palette::accent(appearanceOf(this)));
    }
};

class AppearanceTest : public KitFixture
{
};

TEST_F(AppearanceTest, SwitchingTheSchemeRecoloursALiveWidgetInPlace)
{
    AccentSwatch swatch;
    swatch.show();
    // `grab` paints the widget on the spot, so the test need not wait for the window to be
    // exposed. Pixel (5, 5) lies in the middle of the 10 by 10 fill.
    QImage light = swatch.grab().toImage();
    EXPECT_EQ(light.pixel(5, 5), 0xFF007AFFu);
    const QWidget* const same = &swatch;

    source->setColorScheme(AppearanceSource::ColorScheme::dark);
    // Read straight after the change with no events processed, so the environment has to follow
    // its source synchronously.
    EXPECT_EQ(environment.appearance(), Appearance::dark);
    QImage dark = swatch.grab().toImage();
    EXPECT_EQ(dark.pixel(5, 5), 0xFF0A84FFu);
    EXPECT_EQ(&swatch, same);
}

TEST_F(AppearanceTest, NoPreferenceFollowsTheApplicationPalette)
{
    source->setColorScheme(AppearanceSource::ColorScheme::noPreference);
    // The test application runs the default light palette.
    EXPECT_EQ(environment.appearance(), Appearance::light);
}

TEST_F(AppearanceTest, ForcedAppearanceReachesChildren)
{
    // The parent is declared first, so the child is destroyed before it and leaves its parent in
    // time; the other order would delete a stack object.
    QWidget parent;
    QWidget child(&parent);
    EXPECT_EQ(appearanceOf(&child), Appearance::light);
    forceAppearance(&parent, Appearance::dark);
    EXPECT_EQ(appearanceOf(&child), Appearance::dark);
    // Forcing `unknown` lifts the forced appearance, and the child is back at the environment's
    // light one.
    forceAppearance(&parent, Appearance::unknown);
    EXPECT_EQ(appearanceOf(&child), Appearance::light);
}

} // namespace
