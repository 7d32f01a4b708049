/*
 * Checks the sidebar's geometry and content without drawing it: how a label is fitted to its room,
 * where the rows lie for a given height, and whether the logo and the rows' symbols can be found.
 * Label outcomes are measured with the same font that is passed to fitLabel, so the expected
 * scales follow from the metrics instead of being fixed numbers.
 */
#include "ui/onboarding/WalkthroughSidebar.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Symbols.h"

#include <QFontMetricsF>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

struct FitCase
{
    const char* text;
    // How the label comes out: whole at full size, whole but smaller, or cut at 0.8.
    enum
    {
        whole,
        shrunk,
        cut
    } outcome;
};

class SidebarLabelTest : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(SidebarLabelTest, ShrinksToFourFifthsThenCutsOnOneLine)
{
    const FitCase& c = GetParam();
    const QFont font = KitPainting::font(14);
    // The texts hold non-ASCII letters such as ü, so they are decoded as UTF-8.
    const QString text = QString::fromUtf8(c.text);
    const QFontMetricsF metrics(font);
    const WalkthroughSidebar::FittedLabel fitted =
        WalkthroughSidebar::fitLabel(text, font, WalkthroughSidebar::labelWidth);
    switch (c.outcome) {
    case FitCase::whole:
        EXPECT_EQ(fitted.scale, 1);
        EXPECT_EQ(fitted.text, text);
        break;
    case FitCase::shrunk:
        // A label 1.1 times as wide as its room gets the scale 1 / 1.1, about 0.91. Down to 0.8
        // this works for texts up to 1.25 times the room; longer ones are cut.
        EXPECT_NEAR(fitted.scale, WalkthroughSidebar::labelWidth / metrics.horizontalAdvance(text), 1e-9);
        EXPECT_LT(fitted.scale, 1);
        EXPECT_GE(fitted.scale, 0.8);
        EXPECT_EQ(fitted.text, text);
        break;
    case FitCase::cut:
        EXPECT_EQ(fitted.scale, 0.8);
        // U+2026 is the ellipsis, a single character, so a cut text is still shorter than the
        // original.
        EXPECT_TRUE(fitted.text.endsWith(QChar(0x2026))) << fitted.text.toStdString();
        EXPECT_LT(fitted.text.size(), text.size());
        break;
    }
    // Whatever the outcome, the drawn line fits the label's room.
    EXPECT_LE(metrics.horizontalAdvance(fitted.text) * fitted.scale, WalkthroughSidebar::labelWidth + 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, SidebarLabelTest,
    ::testing::Values(FitCase{"Sound", FitCase::whole}, FitCase{"Mouse & Touchpad", FitCase::whole},
                      // About 1.1 of the room at full size.
                      FitCase{"Datenschutz & Sicherheit", FitCase::shrunk},
                      FitCase{"Datenschutz und Sicherheit für alle Benutzer und Gruppen", FitCase::cut}));

TEST(WalkthroughSidebarTest, GroupsRowsAndPushesTheLastToTheBottom)
{
    const qreal height = 604;
    ASSERT_EQ(WalkthroughSidebar::rows().size(), 15u);
    // The last row is left out because it is placed from the bottom edge, not after the row before
    // it. i counts from 0, so i == 2 is the gap between the second and third rows.
    for (int i = 1; i < WalkthroughSidebar::rowCount - 1; ++i) {
        const qreal gap =
            WalkthroughSidebar::rowRect(i, height).top() - WalkthroughSidebar::rowRect(i - 1, height).bottom();
        // Gaps of 10 after rows 2, 6 and 10 (counted from 1).
        EXPECT_EQ(gap, i == 2 || i == 6 || i == 10 ? 10 : 0) << i;
    }
    EXPECT_EQ(WalkthroughSidebar::rowRect(0, height).top(), 4 + 42 + 9 + 28);
    const QRectF last = WalkthroughSidebar::rowRect(14, height);
    EXPECT_EQ(last.bottom(), height - 4);
    // Row 14 ends at 604 - 4 = 600. The room above it depends on the height, so only a minimum is
    // required, which keeps it from running into row 13.
    EXPECT_GE(last.top() - WalkthroughSidebar::rowRect(13, height).bottom(), 4);
    // Only "Privacy" is selected.
    for (int i = 0; i < WalkthroughSidebar::rowCount; ++i) {
        EXPECT_EQ(WalkthroughSidebar::rows()[std::size_t(i)].selected, i == 7) << i;
    }
}

TEST(WalkthroughResourcesTest, LogoAndSymbolsResolve)
{
    // The path names a Qt resource built into the program, so this fails if the logo is not
    // compiled in or cannot be parsed as SVG.
    QSvgRenderer logo(QStringLiteral(":/QuibrelLogo.svg"));
    EXPECT_TRUE(logo.isValid());
    EXPECT_EQ(logo.defaultSize(), QSize(128, 128));
    for (const auto& row : WalkthroughSidebar::rows()) {
        EXPECT_TRUE(Symbols::contains(row.symbol)) << row.symbol.toStdString();
    }
}

} // namespace
