/*
 * Draws the tool button in several inks, schemes and fills, and counts pixels of the expected
 * colour in the picture. Expected colours are worked out by laying translucent ones over what is
 * beneath them, since a picture holds just the blended result. Counts and tolerances replace exact
 * images, which leaves room for smoothed edges and differing fonts.
 */
#include "ui/kit/PlainToolButton.h"

#include "support/KitFixture.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"

#include <gtest/gtest.h>

namespace {

struct InkCase
{
    // Names both the picture and the test case, so it has to be unique and made of letters, digits
    // or underscores, as GoogleTest requires.
    const char* name;
    KitLabel::Ink ink;
    bool filled;
    bool dark;
};

class PlainToolButtonInk : public KitFixture, public ::testing::WithParamInterface<InkCase>
{
};

// The symbol and the text take the palette's ink of the scheme the button is drawn in, on its
// fill: never the desktop style's black, which disappears on a dark surface.
TEST_P(PlainToolButtonInk, DrawsTheSymbolAndTextInThePalettesInkOfTheScheme)
{
    const InkCase& c = GetParam();
    // Set before the button is made, so it is built and drawn in the scheme under test.
    source->setColorScheme(c.dark ? AppearanceSource::ColorScheme::dark : AppearanceSource::ColorScheme::light);
    const Appearance appearance = c.dark ? Appearance::dark : Appearance::light;
    PlainToolButton button("arrow.down.circle.fill"_symbol, 14, c.ink);
    button.setText(QStringLiteral("Follow"));
    button.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button.setFont(KitPainting::font(12, QFont::Medium));
    button.setPadding(10);
    button.setMinimumHeight(36);
    // The same colour as the function below returns, worked out here for the expected blend;
    // change the two together.
    QColor fill = Palette::accent(appearance);
    fill.setAlphaF(0.075F);
    if (c.filled) {
        button.setFill(
            [](Appearance a) {
                QColor accent = Palette::accent(a);
                accent.setAlphaF(0.075F);
                return accent;
            },
            10);
    }
    button.resize(button.sizeHint());
    button.show();

    const QColor background = Palette::pageBackground(appearance);
    const QImage image =
        takeScreenshot(button, QStringLiteral("plain-tool-button-") + QLatin1String(c.name), background);
    // At an alpha of 0.075 the result is 7.5% accent and 92.5% page background.
    const QColor under = c.filled ? over(fill, background) : background;
    // The middle of the top edge, one pixel down, is clear of symbol, text and corners, so it
    // shows the bare ground.
    EXPECT_TRUE(pixelNear(image, image.width() / 2, 1, under));
    // The filled circle of the symbol alone holds dozens of pixels of the ink.
    EXPECT_GE(pixelsNear(image, over(inkColor(c.ink, appearance), under), 12), 40);
    // The whole text is there, not cut short for want of width.
    EXPECT_GE(button.sizeHint().width(),
              20 + 14 + PlainToolButton::gap + QFontMetrics(button.font()).horizontalAdvance(button.text()));
}

INSTANTIATE_TEST_SUITE_P(Inks, PlainToolButtonInk,
                         ::testing::Values(InkCase{"accentLight", KitLabel::Ink::accent, true, false},
                                           InkCase{"accentDark", KitLabel::Ink::accent, true, true},
                                           InkCase{"secondaryLight", KitLabel::Ink::secondary, false, false},
                                           InkCase{"secondaryDark", KitLabel::Ink::secondary, false, true},
                                           InkCase{"primaryDark", KitLabel::Ink::primary, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class PlainToolButtonTest : public KitFixture
{
};

TEST_F(PlainToolButtonTest, AnIconOnlyButtonIsTheSymbolInItsFrameAndADisabledOneFades)
{
    source->setColorScheme(AppearanceSource::ColorScheme::dark);
    PlainToolButton button("arrow.down.circle.fill"_symbol, 15, KitLabel::Ink::primary);
    button.setText(QStringLiteral("Export"));
    button.setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Read before the fixed size is set: the text "Export" adds nothing to the hint in this style.
    EXPECT_EQ(button.sizeHint(), QSize(15, 15));
    button.setFixedSize(32, 36);
    button.show();
    const QColor background = Palette::pageBackground(Appearance::dark);
    const QColor ink = Palette::primary(Appearance::dark);
    EXPECT_GE(pixelsNear(takeScreenshot(button, QStringLiteral("plain-tool-button-icon"), background), ink, 12), 20);

    button.setEnabled(false);
    const QImage faded = takeScreenshot(button, QStringLiteral("plain-tool-button-disabled"), background);
    // No pixel keeps the full ink, so the whole symbol has faded; the last check then finds it at
    // the disabled opacity, which rules out a symbol that has simply vanished.
    EXPECT_EQ(pixelsNear(faded, ink, 12), 0);
    QColor dimmed = ink;
    dimmed.setAlphaF(float(Palette::disabledOpacity));
    EXPECT_GE(pixelsNear(faded, over(dimmed, background), 12), 20);
}

} // namespace
