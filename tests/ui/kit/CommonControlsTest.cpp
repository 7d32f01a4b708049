/*
 * Builds the kit's shared controls directly, drives them with Qt test events and checks both their
 * properties and the pixels they draw. The pixel tests take one light and one dark screenshot over
 * the page background and compare single points with colours composed from the palette, so the
 * expectations follow a palette change. `source`, inherited from the fixture, sets the conditions
 * for drawing, such as increased contrast. Where focus decides the look, the widget is activated
 * first and the focus is set or cleared before each pair of shots.
 */
#include "support/FieldInput.h"
#include "support/FindWidget.h"
#include "support/KitFixture.h"
#include "support/PixelProbe.h"

#include "support/WidgetScreenshot.h"
#include "ui/kit/Card.h"
#include "ui/kit/ContextHelp.h"
#include "ui/kit/EmptyContent.h"
#include "ui/kit/FeatureIcon.h"
#include "ui/kit/FieldFrame.h"
#include "ui/kit/KeyCap.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/MacField.h"
#include "ui/kit/PageHeading.h"
#include "ui/kit/SearchField.h"
#include "ui/kit/SettingRow.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class CommonControlsTest : public KitFixture
{
protected:
    // Shows `widget` in an active window so that it can take the keyboard focus.
    void activate(QWidget& widget)
    {
        // Showing comes before activating, and activation arrives asynchronously, hence the wait:
        // a widget reports hasFocus() only while its window is active. The helper returns void
        // because ASSERT_TRUE returns from the function it stands in without a value.
        widget.show();
        widget.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    }
};

TEST_F(CommonControlsTest, MacFieldDrawsItsRoundedFieldAndFocusBorder)
{
    MacField field(QStringLiteral("Email"), QStringLiteral("account-email"));
    field.resize(260, field.sizeHint().height());
    activate(field);
    FieldFrame* frame = find<FieldFrame>(&field, QStringLiteral("field"));
    // The height also fixes the probes below: row 21 is the middle of 42, well away from the
    // rounded corners.
    EXPECT_EQ(frame->height(), 42);
    // The window's activation gave the input the focus.
    inputOf(field)->clearFocus();
    ASSERT_FALSE(find<QLineEdit>(&field, QStringLiteral("account-email"))->hasFocus());

    // Only the frame is captured, not the title above it, so pixel (0, 0) is the frame's own
    // corner.
    const LightAndDark idle = screenshotsInLightAndDark(*frame, *source, "macfield-idle", pageBackground);
    for (const bool dark : {false, true}) {
        const Appearance a = dark ? Appearance::dark : Appearance::light;
        const QImage& image = dark ? idle.dark : idle.light;
        // The fill is laid over the page colour first, and the border colours below are then laid
        // over that result, in the order in which the layers are seen.
        const QColor fill = over(Palette::fieldFill(a), Palette::pageBackground(a));
        EXPECT_TRUE(pixelNear(image, 6, 21, fill, 2));
        // A 1 px border of the primary colour at 9 %.
        EXPECT_TRUE(pixelNear(image, 0, 21, over(Palette::primary(a, 0.09), fill), 2));
        // One pixel further in, the plain fill is back, which pins the border to a single pixel.
        EXPECT_TRUE(pixelNear(image, 1, 21, fill, 2));
        // Radius 9.
        EXPECT_TRUE(pixelNear(image, 1, 1, Palette::pageBackground(a), 2));
        // The corner's arc is centred at (9, 9). The middle of pixel (1, 1) lies about 10.6 from
        // it, outside the radius, so the page shows; the middle of (4, 4) lies about 6.4 away,
        // inside the border too, so the fill shows.
        EXPECT_TRUE(pixelNear(image, 4, 4, fill, 4));
    }

    inputOf(field)->setFocus();
    ASSERT_TRUE(find<QLineEdit>(&field, QStringLiteral("account-email"))->hasFocus());
    const LightAndDark focused = screenshotsInLightAndDark(*frame, *source, "macfield-focused", pageBackground);
    for (const bool dark : {false, true}) {
        const Appearance a = dark ? Appearance::dark : Appearance::light;
        const QImage& image = dark ? focused.dark : focused.light;
        // 1.5 px of accent: the outer pixel fully, the next one half.
        EXPECT_TRUE(pixelNear(image, 0, 21, Palette::accent(a), 3));
        const QColor fill = over(Palette::fieldFill(a), Palette::pageBackground(a));
        // Half coverage is modelled as the accent at alpha 0.5 over the fill, with a wider
        // tolerance than the fully covered pixels get.
        EXPECT_TRUE(pixelNear(image, 1, 21,
                              over(QColor::fromRgbF(Palette::accent(a).redF(), Palette::accent(a).greenF(),
                                                    Palette::accent(a).blueF(), 0.5f),
                                   fill),
                              8));
        // The focus border has to end before the third pixel, so a 2.5 px border would fail here.
        EXPECT_TRUE(pixelNear(image, 2, 21, fill, 2));
    }
    takeScreenshot(field, "macfield-whole", pageBackground(false));
}

TEST_F(CommonControlsTest, MacFieldIdentityAndSubmit)
{
    // The two flags are secure and new password. The identifier becomes the input's object name,
    // which is how the tests find the input.
    MacField field(QStringLiteral("Password"), QStringLiteral("account-password"), true, false);
    EXPECT_EQ(inputOf(field)->objectName(), QStringLiteral("account-password"));
    EXPECT_EQ(inputOf(field)->accessibleName(), QStringLiteral("Password"));
    EXPECT_EQ(inputOf(field)->echoMode(), QLineEdit::Password);
    // The title stands above the input, which shows no placeholder.
    EXPECT_TRUE(inputOf(field)->placeholderText().isEmpty());
    EXPECT_EQ(field.findChild<KitLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Password"));
    EXPECT_EQ(field.findChild<KitLabel*>(QStringLiteral("title"))->textFormat(), Qt::PlainText);

    // The spy must exist before the key press, since it records only later signals. Exactly one is
    // expected, so a Return handled twice would fail.
    QSignalSpy submits(&field, &MacField::submitted);
    QTest::keyClick(inputOf(field), Qt::Key_Return);
    EXPECT_EQ(submits.size(), 1);
}

TEST_F(CommonControlsTest, MacFieldTakesANewTitleAndPasswordKindInPlace)
{
    MacField field(QStringLiteral("Password"), QStringLiteral("account-password"), true, false);
    field.setTitle(QStringLiteral("New password"));
    EXPECT_EQ(find<KitLabel>(&field, QStringLiteral("title"))->text(), QStringLiteral("New password"));
    EXPECT_EQ(inputOf(field)->accessibleName(), QStringLiteral("New password"));
    // The flag is switched on and back off on the same field, which shows that the content type is
    // worked out again each time and does not stick.
    field.setNewPassword(true);
    EXPECT_EQ(field.contentType(), MacField::ContentType::newPassword);
    field.setNewPassword(false);
    EXPECT_EQ(field.contentType(), MacField::ContentType::password);

    // A field that is not secure keeps the type its identifier gives it.
    MacField code(QStringLiteral("Verification code"), QStringLiteral("account-code"));
    code.setNewPassword(true);
    EXPECT_EQ(code.contentType(), MacField::ContentType::oneTimeCode);
}

struct ContentTypeCase
{
    const char* identifier;
    bool secure;
    bool newPassword;
    MacField::ContentType expected;
};

// Combines the common fixture with a parameter, so each row below runs as a test of its own with a
// fresh fixture.
class MacFieldContentTypes : public CommonControlsTest, public ::testing::WithParamInterface<ContentTypeCase>
{
};

TEST_P(MacFieldContentTypes, FollowIdentifierOrSecureKind)
{
    const ContentTypeCase& c = GetParam();
    MacField field(QStringLiteral("Field"), QString::fromLatin1(c.identifier), c.secure, c.newPassword);
    EXPECT_EQ(field.contentType(), c.expected);
}

// The identifier decides only for a field that is not secure, and an unrecognised one gives none.
// Once secure, the identifier no longer counts: "account-email" turns from username into password,
// and "account-code" with both flags into newPassword.
INSTANTIATE_TEST_SUITE_P(
    Cases, MacFieldContentTypes,
    ::testing::Values(ContentTypeCase{"account-email", false, false, MacField::ContentType::username},
                      ContentTypeCase{"account-code", false, false, MacField::ContentType::oneTimeCode},
                      ContentTypeCase{"vocabulary-word", false, false, MacField::ContentType::none},
                      ContentTypeCase{"account-email", true, false, MacField::ContentType::password},
                      ContentTypeCase{"account-code", true, true, MacField::ContentType::newPassword}));

TEST_F(CommonControlsTest, SearchFieldClearButtonAndBorders)
{
    SearchField search;
    search.resize(260, search.sizeHint().height());
    activate(search);
    auto* clear = search.findChild<QAbstractButton*>(QStringLiteral("clearSearch"));
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->accessibleName(), QStringLiteral("Clear search"));
    EXPECT_EQ(inputOf(search)->placeholderText(), QStringLiteral("Search"));
    EXPECT_EQ(inputOf(search)->height() <= 40, true);
    EXPECT_EQ(search.findChild<FieldFrame*>()->height(), 40);
    // isHidden() reads the button's own hidden state, whereas isVisible() would also depend on its
    // parents being shown.
    EXPECT_TRUE(clear->isHidden());

    // A single space is enough to bring the button out: the text is tested for being empty as it
    // stands, not after trimming.
    QTest::keyClicks(inputOf(search), QStringLiteral(" "));
    EXPECT_FALSE(clear->isHidden());
    // Takes the focus off the input, so that the focus found after the click can only come from
    // the clear button.
    search.setFocus();
    EXPECT_FALSE(find<QLineEdit>(&search, QStringLiteral("searchInput"))->hasFocus());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(search.text().isEmpty());
    EXPECT_TRUE(clear->isHidden());
    EXPECT_TRUE(find<QLineEdit>(&search, QStringLiteral("searchInput"))->hasFocus());

    FieldFrame* frame = search.findChild<FieldFrame*>();
    // The click has just focused the input, so the focused pair is taken first and the idle pair
    // after clearing the focus.
    const LightAndDark focused = screenshotsInLightAndDark(*frame, *source, "searchfield-focused", pageBackground);
    inputOf(search)->clearFocus();
    const LightAndDark idle = screenshotsInLightAndDark(*frame, *source, "searchfield-idle", pageBackground);
    for (const bool dark : {false, true}) {
        const Appearance a = dark ? Appearance::dark : Appearance::light;
        const QColor fill = over(Palette::fieldFill(a), Palette::pageBackground(a));
        QColor accent = Palette::accent(a);
        accent.setAlphaF(0.7f);
        EXPECT_TRUE(pixelNear(dark ? focused.dark : focused.light, 0, 20, over(accent, fill), 3));
        // The focused border stays one pixel wide here, unlike the 1.5 px of MacField; only its
        // colour changes.
        EXPECT_TRUE(pixelNear(dark ? focused.dark : focused.light, 1, 20, fill, 2));
        EXPECT_TRUE(pixelNear(dark ? idle.dark : idle.light, 0, 20, over(Palette::primary(a, 0.07), fill), 2));
    }
    search.setText(QStringLiteral("Deutsch 中文"));
    takeScreenshot(search, "searchfield-text", pageBackground(false));
}

TEST_F(CommonControlsTest, CardSurfaceRadiusAndBorderContrast)
{
    Card card;
    card.setObjectName(QStringLiteral("card"));
    card.contentLayout()->addWidget(new KitLabel(QStringLiteral("Account"), 14, QFont::Medium, KitLabel::Ink::primary));
    card.resize(300, 120);
    EXPECT_EQ(card.contentLayout()->contentsMargins(), QMargins(24, 24, 24, 24));
    EXPECT_EQ(card.contentLayout()->spacing(), 14);
    const LightAndDark shots = screenshotsInLightAndDark(card, *source, "card", pageBackground);
    for (const bool dark : {false, true}) {
        const Appearance a = dark ? Appearance::dark : Appearance::light;
        const QImage& image = dark ? shots.dark : shots.light;
        // The 24 px margin of a card 120 high ends the content at 96, so row 100 can hold no text
        // and must match the surface exactly.
        EXPECT_TRUE(pixelNear(image, 150, 100, Palette::surface(a), 0));
        EXPECT_TRUE(pixelNear(image, 0, 60, over(Palette::primary(a, 0.035), Palette::surface(a)), 1));
        // Radius 20.
        EXPECT_TRUE(pixelNear(image, 5, 5, Palette::pageBackground(a), 3));
        // With the arc centred at (20, 20), the middle of (5, 5) lies about 20.5 away, just
        // outside, and that of (8, 8) about 16.3 away, inside.
        EXPECT_TRUE(pixelNear(image, 8, 8, Palette::surface(a), 3));
    }
    // Increased contrast raises the border from 3.5 % to 30 % of the primary colour. The same edge
    // pixel is read again, this time in the light appearance only.
    source->setIncreasedContrast(true);
    const QImage contrast = takeScreenshot(card, "card-contrast", pageBackground(false));
    EXPECT_TRUE(pixelNear(contrast, 0, 60, over(Palette::primary(Appearance::light, 0.3), QColor(Qt::white)), 2));
}

TEST_F(CommonControlsTest, FeatureIconOfSize40)
{
    FeatureIcon icon("waveform"_symbol, Palette::accent(Appearance::light), 40, Qt::white);
    EXPECT_EQ(icon.size(), QSize(40, 40));
    // Both measures are fractions of the side: 40 × 0.42 = 16.8 for the symbol and 40 × 0.3 = 12
    // for the corner.
    EXPECT_DOUBLE_EQ(icon.symbolSize(), 16.8);
    EXPECT_DOUBLE_EQ(icon.cornerRadius(), 12);
    const QImage image = takeScreenshot(icon, "featureicon", pageBackground(false));
    EXPECT_TRUE(pixelNear(image, 2, 2, pageBackground(false), 2));
    EXPECT_TRUE(pixelNear(image, 5, 5, Palette::accent(Appearance::light), 3));
    // The symbol, white, fits within 16.8 px around the centre.
    int white = 0;
    // The scan begins at 4 because that is already within the rounded tile: the middle of (4, 4)
    // lies about 10.6 from the arc's centre at (12, 12), under the radius of 12. No page pixel is
    // then counted as part of the symbol.
    for (int y = 4; y < 36; ++y) {
        for (int x = 4; x < 36; ++x) {
            // Red tells white from the accent, which works only while the accent's own red is no
            // more than 128.
            if (image.pixelColor(x, y).red() > 128) {
                ++white;
                // Half of 16.8 is 8.4, rounded up to whole pixels.
                EXPECT_LE(std::abs(x - 20), 9);
                EXPECT_LE(std::abs(y - 20), 9);
            }
        }
    }
    // Without a minimum, an icon that drew no symbol would pass the loop above.
    EXPECT_GT(white, 15);
}

TEST_F(CommonControlsTest, EmptyContentWithoutDetailShowsOnlySymbolAndTitle)
{
    EmptyContent without("magnifyingglass"_symbol, QStringLiteral("No results"), QString());
    EmptyContent with("magnifyingglass"_symbol, QStringLiteral("No results"),
                      QStringLiteral("Try another word, or check the spelling of <b>this</b> one."));
    // An empty detail creates no label at all, so it takes up no height, as the size comparison
    // below confirms.
    EXPECT_EQ(without.findChild<QLabel*>(QStringLiteral("emptyDetail")), nullptr);
    auto* detail = with.findChild<QLabel*>(QStringLiteral("emptyDetail"));
    ASSERT_NE(detail, nullptr);
    // The detail contains markup on purpose: as plain text its tags are shown literally and not
    // interpreted.
    EXPECT_EQ(detail->textFormat(), Qt::PlainText);
    EXPECT_LE(detail->maximumWidth(), 330);
    EXPECT_LT(without.sizeHint().height(), with.sizeHint().height());
    with.resize(420, with.sizeHint().height());
    screenshotsInLightAndDark(with, *source, "emptycontent", pageBackground);
}

TEST_F(CommonControlsTest, PageHeadingShowsTitleAndKeepsSubtitleAsTooltip)
{
    PageHeading heading(QStringLiteral("Vocabulary"), QStringLiteral("Words Quibrel should know"));
    EXPECT_EQ(heading.toolTip(), QStringLiteral("Words Quibrel should know"));
    const QList<QLabel*> labels = heading.findChildren<QLabel*>();
    // A single label proves that the subtitle is not drawn and is reachable only through the
    // tooltip.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), QStringLiteral("Vocabulary"));
    EXPECT_EQ(labels.front()->font().pixelSize(), 28);
    heading.resize(300, heading.sizeHint().height());
    screenshotsInLightAndDark(heading, *source, "pageheading", pageBackground);
}

TEST_F(CommonControlsTest, SettingsRowsCaptionsKeyCapsAndHelp)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    // The layout belongs to `page`, so each widget added to it becomes a child of `page` and is
    // deleted with it; `page` lives on the stack.
    column->addWidget(new SectionCaption(QStringLiteral("SHORTCUT")));
    auto* keys = new QWidget;
    auto* keyRow = new QHBoxLayout(keys);
    keyRow->addWidget(new KeyCap(QStringLiteral("Alt")));
    keyRow->addWidget(new KeyCap(QStringLiteral("Space")));
    auto* row = new SettingRow(QStringLiteral("Start voice input"), keys);
    column->addWidget(row);
    auto* help = new ContextHelp(QStringLiteral("Hold the keys to speak; release them to paste."));
    column->addWidget(new SettingRow(QStringLiteral("Help"), help));
    page.resize(420, page.sizeHint().height());
    activate(page);
    EXPECT_GE(row->height(), 38);
    screenshotsInLightAndDark(page, *source, "settings", pageBackground);

    auto* button = find<SymbolButton>(help, QStringLiteral("contextHelpButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(28, 28));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Details"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The popover is looked up only after the click that opens it, and among the descendants of
    // `help`, not of the page.
    auto* popover = find<QFrame>(help, QStringLiteral("contextHelpPopover"));
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->width(), 320);
    takeScreenshot(*popover, "contexthelp-popover", pageBackground(false));
    // Escape closes it, as any popup.
    QTest::keyClick(popover, Qt::Key_Escape);
    EXPECT_FALSE(popover->isVisible());
}

} // namespace
