/*
 * Renders glass surfaces and action buttons under different appearance settings and judges them by
 * sampled pixels. The fixture's source decides the look: the material look by default, glass when
 * it is preferred, with reduced transparency as a further switch. Most checks set the source, take
 * a screenshot through the shared helper and compare a chosen point with a palette colour. Where
 * text or a symbol is involved, they scan for ink instead, because glyph positions depend on the
 * font.
 */
#include "support/ActionButtonLook.h"
#include "support/KitFixture.h"
#include "support/PixelProbe.h"

#include "support/WidgetScreenshot.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/ControlGlass.h"

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SurfacesTest : public KitFixture
{
protected:
    // Sets the scheme before each screenshot, so a call without the last argument returns the
    // source to light after a dark one.
    QImage shoot(QWidget& widget, const QString& name, bool dark = false)
    {
        source->setColorScheme(dark ? AppearanceSource::ColorScheme::dark : AppearanceSource::ColorScheme::light);
        return takeScreenshot(widget, name, pageBackground(dark));
    }
};

TEST_F(SurfacesTest, MaterialUnderReduceTransparencyIsOpaqueSurfaceWithAHairline)
{
    source->setReduceTransparency(true);
    GlassSurface surface(ControlGlass{20, std::nullopt, true});
    surface.resize(120, 60);
    for (const bool dark : {false, true}) {
        const Appearance a = dark ? Appearance::dark : Appearance::light;
        const QImage image = shoot(surface, dark ? "glass-material-opaque-dark" : "glass-material-opaque-light", dark);
        // Zero tolerance: with transparency reduced, nothing of the page may show through.
        EXPECT_TRUE(pixelNear(image, 60, 30, Palette::surface(a), 0));
        // The one-pixel border lies inside the outline.
        EXPECT_TRUE(pixelNear(image, 0, 30, over(Palette::hairline(a), Palette::surface(a)), 2));
        EXPECT_TRUE(pixelNear(image, 1, 30, Palette::surface(a), 1));
        // Radius 20: the corner pixel is the page.
        EXPECT_TRUE(pixelNear(image, 2, 2, Palette::pageBackground(a), 1));
    }
}

// Works in the material look, where two surfaces that differ in tint must give the same centre
// pixel.
TEST_F(SurfacesTest, MaterialIsTranslucentAndIgnoresTint)
{
    GlassSurface plain(ControlGlass{12, std::nullopt, false});
    GlassSurface tinted(ControlGlass{12, QColor(Qt::red), true});
    plain.resize(80, 40);
    tinted.resize(80, 40);
    const QImage a = shoot(plain, "glass-material");
    const QImage b = shoot(tinted, "glass-material-tinted");
    EXPECT_EQ(a.pixel(40, 20), b.pixel(40, 20));
    // An exact match with the surface colour would mean an opaque fill, so the smallest difference
    // is enough here.
    EXPECT_FALSE(pixelNear(a, 40, 20, Palette::surface(Appearance::light), 0));

    source->setReduceTransparency(true);
    // The same widget is shot again without being rebuilt, so it must pick up the changed setting
    // itself.
    const QImage opaque = shoot(plain, "glass-material-reduced");
    EXPECT_NE(a.pixel(40, 20), opaque.pixel(40, 20));
}

TEST_F(SurfacesTest, GlassTakesItsTintAndIgnoresReduceTransparency)
{
    // Switches the look before the surfaces are made; the rest of the test stays in glass.
    source->setPrefersGlass(true);
    GlassSurface plain(ControlGlass{12, std::nullopt, false});
    GlassSurface tinted(ControlGlass{12, Palette::accent(Appearance::light), false});
    plain.resize(80, 40);
    tinted.resize(80, 40);
    const QImage a = shoot(plain, "glass-glass");
    const QImage b = shoot(tinted, "glass-glass-tinted");
    const QColor plainCentre = a.pixelColor(40, 30);
    const QColor tintedCentre = b.pixelColor(40, 30);
    // The accent is blue, so a tint shows as blue well above red, while untinted glass stays
    // within 10 of neutral.
    EXPECT_GT(tintedCentre.blue() - tintedCentre.red(), 100);
    EXPECT_LT(std::abs(plainCentre.blue() - plainCentre.red()), 10);

    source->setReduceTransparency(true);
    // Compared pixel for pixel with the earlier shot: in glass, reducing transparency must change
    // nothing at this point.
    EXPECT_EQ(shoot(plain, "glass-glass-reduced").pixel(40, 30), a.pixel(40, 30));
}

// One combination of button kind, look and scheme. The table below lists all eight, so a change to
// one branch of the drawing is seen in both looks and both schemes.
struct ButtonCase
{
    bool prominent;
    GlassLook look;
    bool dark;
};

class ActionButtonLooks : public SurfacesTest, public ::testing::WithParamInterface<ButtonCase>
{
};

TEST_P(ActionButtonLooks, ProminentIsTintedWithActionTintPlainNeverAndDestructiveKeepsItsRole)
{
    const ButtonCase c = GetParam();
    // The look cannot be passed to the button; it follows from what the source prefers.
    source->setPrefersGlass(c.look == GlassLook::glass);
    const Appearance a = c.dark ? Appearance::dark : Appearance::light;
    // Destructive in every case: a prominent button must still be filled with the action tint, and
    // a plain one shows the role in its label.
    ActionButton button(QStringLiteral("Delete"), c.prominent, ActionButton::Role::destructive);
    button.setObjectName(QStringLiteral("deleteButton"));
    button.resize(button.sizeHint());
    EXPECT_EQ(button.height(), ActionButton::controlHeight);
    // Builds a separate screenshot name for each case, such as action-plain-glass-dark.
    const QString name = QStringLiteral("action-%1-%2-%3")
                             .arg(c.prominent ? "prominent" : "plain",
                                  c.look == GlassLook::glass ? "glass" : "material", c.dark ? "dark" : "light");
    const QImage image = shoot(button, name, c.dark);

    EXPECT_EQ(button.role(), ActionButton::Role::destructive);
    // A point of the capsule away from the label and the rounded ends.
    const int x = button.height() / 2;
    const int y = 3;
    if (c.prominent) {
        EXPECT_TRUE(pixelNear(image, x, y, Palette::actionTint(a), 2));
    } else {
        // A plain button must stay near neutral, so blue and red may differ by less than 12; this
        // rules out the action tint.
        const QColor fill = image.pixelColor(x, y);
        EXPECT_LT(std::abs(fill.blue() - fill.red()), 12) << fill.name().toStdString();
        // The label is drawn in the destructive colour.
        bool red = false;
        for (int px = 0; px < image.width(); ++px) {
            // Asking for low green and blue besides high red keeps white and light grey pixels
            // from counting as red.
            const QColor ink = image.pixelColor(px, image.height() / 2);
            red = red || (ink.red() > 180 && ink.green() < 120 && ink.blue() < 120);
        }
        EXPECT_TRUE(red);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ActionButtonLooks,
    ::testing::Values(ButtonCase{true, GlassLook::material, false}, ButtonCase{true, GlassLook::material, true},
                      ButtonCase{true, GlassLook::glass, false}, ButtonCase{true, GlassLook::glass, true},
                      ButtonCase{false, GlassLook::material, false}, ButtonCase{false, GlassLook::material, true},
                      ButtonCase{false, GlassLook::glass, false}, ButtonCase{false, GlassLook::glass, true}));

// Covers both looks, as the label is drawn over a different fill in each.
TEST_F(SurfacesTest, APlainActionButtonCanDrawItsLabelInTheAccentColour)
{
    for (const GlassLook look : {GlassLook::material, GlassLook::glass}) {
        source->setPrefersGlass(look == GlassLook::glass);
        ActionButton button(QStringLiteral("Choose file"), false);
        button.setAccentLabel(true);
        button.resize(button.sizeHint());
        const QImage image =
            shoot(button, look == GlassLook::glass ? "action-accent-label-glass" : "action-accent-label");
        int bluest = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor ink = image.pixelColor(x, image.height() / 2);
            // Keeps the strongest blue of the row, because smoothed glyph edges are mixed with the
            // fill and a single chosen pixel might miss the strokes.
            bluest = std::max(bluest, ink.blue() - ink.red());
        }
        EXPECT_GT(bluest, 120);
    }
}

TEST_F(SurfacesTest, ActionButtonClicksAndSwitchingAppearanceRecoloursIt)
{
    ActionButton button(QStringLiteral("Continue"), true);
    button.setObjectName(QStringLiteral("continueButton"));
    button.resize(button.sizeHint());
    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 1);
    // Written out as numbers instead of palette calls, so a change to the palette's accent shows
    // up here.
    EXPECT_TRUE(pixelNear(shoot(button, "continue-light"), 16, 3, QColor(0x007AFF), 2));
    // Same button, now in dark: it has to repaint in the new colour without being made again.
    EXPECT_TRUE(pixelNear(shoot(button, "continue-dark", true), 16, 3, QColor(0x0A84FF), 2));
}

TEST_F(SurfacesTest, ASymbolActionButtonDrawsItsSymbolInPlaceOfItsLabel)
{
    ActionButton button(QStringLiteral("Refresh"), false);
    button.setSymbol(QStringLiteral("arrow.clockwise"));
    // The size is fixed and does not depend on the text, which lives on as the accessible name.
    EXPECT_EQ(button.sizeHint(), QSize(ActionButton::symbolWidth, ActionButton::controlHeight));
    button.resize(button.sizeHint());
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Refresh"));
    for (const bool dark : {false, true}) {
        const QImage image = shoot(button, dark ? "action-symbol-dark" : "action-symbol-light", dark);
        // The symbol's ink fills part of the middle, in the primary ink of the appearance.
        int inked = 0;
        for (int y = 9; y < 23; ++y) {
            for (int x = 15; x < 29; ++x) {
                const int lightness = image.pixelColor(x, y).lightness();
                // A match adds 1. The test for ink turns round with the scheme: light ink on a
                // dark button, dark ink on a light one.
                inked += dark ? lightness > 180 : lightness < 80;
            }
        }
        EXPECT_GT(inked, 12) << (dark ? "dark" : "light");
    }
}

TEST_F(SurfacesTest, ALeadingSymbolStandsBeforeTheLabelAndWidensTheButton)
{
    ActionButton plain(QStringLiteral("Start translation"), true);
    ActionButton button(QStringLiteral("Start translation"), true);
    button.setLeadingSymbol(QStringLiteral("play.fill"));
    // Only a lower bound, since the symbol's own width may be more than its nominal size.
    EXPECT_GE(button.sizeHint().width(),
              plain.sizeHint().width() + int(ActionButton::symbolSize) + ActionButton::leadingSymbolSpacing);
    EXPECT_EQ(button.sizeHint().height(), ActionButton::controlHeight);
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Start translation"));
    // Wider than it needs: symbol and label stay together in the middle.
    button.resize(button.sizeHint().width() + 60, ActionButton::controlHeight);
    const QImage image = shoot(button, "action-label-symbol");
    // Start values that cross over: if no pixel matches, first stays at the width and last at -1,
    // and the assertion below stops the test.
    int first = image.width();
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 8; y < 24; ++y) {
            if (image.pixelColor(x, y).lightness() > 200) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    ASSERT_LT(first, last);
    const int inked = last - first + 1;
    // The inked span must hold at least the text's advance and the gap before it.
    EXPECT_GE(inked, plain.fontMetrics().horizontalAdvance(plain.text()) + ActionButton::leadingSymbolSpacing);
    // The midpoint of the span is compared with the button's middle; 3 pixels allow for side
    // bearings and rounding.
    EXPECT_NEAR((first + last) / 2.0, button.width() / 2.0, 3);
    // The symbol drawn is the one given: another one, or none, draws differently.
    EXPECT_FALSE(drawnAs(button, ActionButtonLook::prominent(QStringLiteral("checkmark"))));
    EXPECT_FALSE(drawnAs(button, ActionButtonLook::prominent()));
}

} // namespace
