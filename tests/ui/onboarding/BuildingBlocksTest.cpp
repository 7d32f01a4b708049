/*
 * Renders the onboarding's primary button, step progress and heading, and checks them by reading
 * pixels, fonts, size hints and accessibility data; the palette is checked by its colour names.
 * The widget fixtures build on KitFixture, whose `source` sets colour scheme and reduce motion and
 * whose `clock` moves the button's animation on. Expected colours come from OnboardingPalette,
 * blended with withAlpha() and over() where something is translucent, and are compared through
 * distance() or pixelNear(). The button tests must draw a `rest` image at full strength before
 * they press or disable, because opacity and scale are measured as ratios to it.
 */
#include "support/KitFixture.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/KitLabel.h"
#include "ui/onboarding/JourneyHeading.h"
#include "ui/onboarding/JourneyProgress.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/OnboardingPrimaryButton.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;

// Also handed as a function to screenshotsInLightAndDark, so each of its two shots lies on the
// page colour of its own appearance.
QColor background(bool dark)
{
    return OnboardingPalette::background(dark ? Appearance::dark : Appearance::light);
}

// Takes the colour by value, so the caller's palette colour stays opaque. The tests blend the
// result over the page with over() to get the colour a faded widget should show.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Sum of the three channel differences, 0 to 765, with alpha ignored. The onboarding blue #0f66f0
// is 234 + 148 + 12 = 394 from the light page #f9fafc and 1 + 85 + 217 = 303 from the dark page
// #0e1117, which leaves wide room around the bounds used below.
int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST(OnboardingPaletteTest, BlueIsFixedAndTheOthersFollowTheAppearance)
{
    // name() gives lower-case #rrggbb without the alpha, so these comparisons pin the three colour
    // channels only.
    EXPECT_EQ(OnboardingPalette::blue().name(), QStringLiteral("#0f66f0"));
    EXPECT_EQ(OnboardingPalette::background(Appearance::light).name(), QStringLiteral("#f9fafc"));
    EXPECT_EQ(OnboardingPalette::background(Appearance::dark).name(), QStringLiteral("#0e1117"));
    EXPECT_EQ(OnboardingPalette::surface(Appearance::light).name(), QStringLiteral("#ffffff"));
    EXPECT_EQ(OnboardingPalette::surface(Appearance::dark).name(), QStringLiteral("#181c26"));
    EXPECT_EQ(OnboardingPalette::ink(Appearance::light).name(), QStringLiteral("#121f33"));
    EXPECT_EQ(OnboardingPalette::ink(Appearance::dark).name(), QStringLiteral("#ffffff"));
    // No match draws the light values.
    EXPECT_EQ(OnboardingPalette::ink(Appearance::unknown).name(), QStringLiteral("#121f33"));
}

class PrimaryButtonTest : public KitFixture
{
protected:
    PrimaryButtonTest()
    {
        // The fixed width of 320 gives the pixel positions below a known base, while the height
        // stays the button's own choice.
        button.resize(320, button.sizeHint().height());
        button.show();
    }

    QImage shot(const QString& name, bool dark = false)
    {
        // The scheme is set before the picture is taken and stays set afterwards, unlike drawn(),
        // which leaves `source` alone.
        source->setColorScheme(dark ? AppearanceSource::ColorScheme::dark : AppearanceSource::ColorScheme::light);
        return takeScreenshot(button, name, background(dark));
    }

    // Where the button's rounded shape is drawn: the widget less the room its shadow falls in.
    QRect shape() const { return button.rect().marginsRemoved(OnboardingPrimaryButton::shadowMargins()); }

    // The button as it is drawn now over the light page, without keeping a screenshot.
    QImage drawn()
    {
        // Starts from an opaque page, so that translucent parts of the button blend with it as
        // they would on screen.
        QImage image(button.size(), QImage::Format_ARGB32);
        image.fill(background(false));
        // DrawChildren without DrawWindowBackground keeps the widget's own window background from
        // covering the page colour just filled in.
        button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // How much of the page the button covers in the red channel at (x, y): the blue has little red
    // and the light page much.
    static int ink(const QImage& image, int x, int y) { return background(false).red() - image.pixelColor(x, y).red(); }

    // The opacity `image` is drawn with, read from a pixel inside the shape against the same pixel
    // of `rest`, drawn at full opacity and scale.
    qreal drawnOpacity(const QImage& image, const QImage& rest) const
    {
        // Eight pixels in stays inside the shape even when it is shrunk to 0.985, and near the
        // start of the gradient, where the small shift hardly changes the colour.
        const int x = shape().left() + 8;
        const int y = shape().center().y();
        // Blending is linear, so the ratio of the two inks is the opacity. With blue's red at 15
        // and the page's at 249, full ink is 234; at 0.8 the red becomes about 62, the ink 187,
        // and 187 / 234 gives 0.8. The cast keeps the division from being an integer one.
        return qreal(ink(image, x, y)) / ink(rest, x, y);
    }

    // The scale `image` is drawn with: the ink across the middle row, which shrinks with the width
    // and fades with the opacity, against that of `rest`.
    qreal drawnScale(const QImage& image, const QImage& rest) const
    {
        const int y = shape().center().y();
        qreal now = 0;
        qreal full = 0;
        // Adding up the whole row counts partly covered edge pixels by their share, so a shrink of
        // a few pixels can be measured more finely than by looking for the edge.
        for (int x = 0; x < image.width(); ++x) {
            now += ink(image, x, y);
            full += ink(rest, x, y);
        }
        // The row's ratio is scale times opacity. For a full press that is 0.985 * 0.8 = 0.788,
        // and dividing by 0.8 leaves 0.985.
        return now / full / drawnOpacity(image, rest);
    }

    // As a member of the derived fixture it is built after the KitFixture base and destroyed
    // before it.
    OnboardingPrimaryButton button{QStringLiteral("Hello there")};
};

TEST_F(PrimaryButtonTest, DrawsARoundedBlueGradientOverItsShadow)
{
    // `this->` is needed because the local `shape` already hides the method in its own
    // initialiser.
    const QRect shape = this->shape();
    EXPECT_GE(shape.height(), 52);
    EXPECT_EQ(shape.width(), 320 - button.shadowMargins().left() - button.shadowMargins().right());
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Hello there"));
    EXPECT_EQ(button.font().pixelSize(), 16);
    EXPECT_EQ(button.font().weight(), QFont::DemiBold);

    const LightAndDark shots = screenshotsInLightAndDark(button, *source, "onboarding-primary-button", background);
    // The gradient's far end, about (10, 125, 252) in 8-bit channels.
    const QColor trailing = QColor::fromRgbF(0.04f, 0.49f, 0.99f);
    for (const bool dark : {false, true}) {
        const QImage& image = dark ? shots.dark : shots.light;
        const QColor page = background(dark);
        // At mid-height the rounded corners do not cut into the sides, so one pixel in from either
        // side shows the plain end colour of the gradient.
        const int midY = shape.center().y();
        // The gradient runs from the onboarding blue at the leading edge to the lighter blue.
        EXPECT_TRUE(pixelNear(image, shape.left() + 1, midY, OnboardingPalette::blue(), 4));
        EXPECT_TRUE(pixelNear(image, shape.right() - 1, midY, trailing, 4));
        // Radius 20: the corner pixel lies outside the shape, 7 px in along the diagonal is inside.
        const QPoint corners[] = {shape.topLeft(), shape.topRight(), shape.bottomLeft(), shape.bottomRight()};
        for (const QPoint corner : corners) {
            // The steps point from the corner into the shape: +1 from the left or top, -1 from the
            // right or bottom.
            const int dx = corner.x() == shape.left() ? 1 : -1;
            const int dy = corner.y() == shape.top() ? 1 : -1;
            // With the arc's centre 20 px in on both axes, the point 2 px in lies about 18 * 1.41
            // = 25 px from it, beyond the radius; 7 px in lies about 13 * 1.41 = 18 px away,
            // within it.
            const QColor outside = image.pixelColor(corner + QPoint(2 * dx, 2 * dy));
            const QColor inside = image.pixelColor(corner + QPoint(7 * dx, 7 * dy));
            EXPECT_GT(distance(outside, OnboardingPalette::blue()), 150) << corner.x() << "," << corner.y();
            // The bound of 60 has to admit the right-hand corners too, where the gradient's end is
            // 5 + 23 + 12 = 40 from the onboarding blue.
            EXPECT_LT(distance(inside, OnboardingPalette::blue()), 60) << corner.x() << "," << corner.y();
        }
        // White label in the middle.
        bool white = false;
        // One nearly white pixel is enough, so the check does not depend on where the glyphs fall.
        // Keeping 80 px off both sides and 4 px around the middle row confines the search to the
        // label's area.
        for (int y = midY - 4; y <= midY + 4; ++y) {
            for (int x = shape.left() + 80; x < shape.right() - 80 && !white; ++x) {
                white = distance(image.pixelColor(x, y), Qt::white) < 20;
            }
        }
        EXPECT_TRUE(white);
        // The shadow falls 5 px down: tinted below the shape, not above it.
        const QColor below = image.pixelColor(shape.center().x(), shape.bottom() + 5);
        EXPECT_GT(distance(below, page), 6) << below.name().toStdString();
        EXPECT_LT(distance(image.pixelColor(shape.center().x(), 0), page), 6);
    }
}

TEST_F(PrimaryButtonTest, PressFadesAndShrinksEasingOut)
{
    const QRect shape = this->shape();
    const QImage rest = drawn();
    // The clock has not moved yet, so the two checks after the press must still find the resting
    // look: the animation starts from there and does not jump.
    QTest::mousePress(&button, Qt::LeftButton, {}, shape.center());
    ASSERT_TRUE(button.isDown());
    EXPECT_NEAR(drawnOpacity(drawn(), rest), 1.0, 0.01);
    EXPECT_NEAR(drawnScale(drawn(), rest), 1.0, 0.002);

    clock->advance(75ms);
    // Ease-out: more than half-way at half the time.
    EXPECT_LT(drawnScale(drawn(), rest), 1.0 - 0.015 * 0.6);
    // At a linear pace the values here would be 0.9925 and 0.9. The bounds of 0.991 and 0.88 ask
    // for at least 60 % of the change.
    EXPECT_LT(drawnOpacity(drawn(), rest), 1.0 - 0.2 * 0.6);

    // Completes the 150 ms of the press, after which the end values hold.
    clock->advance(75ms);
    EXPECT_NEAR(drawnOpacity(drawn(), rest), 0.8, 0.01);
    EXPECT_NEAR(drawnScale(drawn(), rest), 0.985, 0.002);
    const QImage pressed = shot(QStringLiteral("onboarding-primary-button-pressed"));
    const int midY = shape.center().y();
    // 0.985 of 296 px leaves the outer 2 px of each side uncovered.
    EXPECT_GT(distance(pressed.pixelColor(shape.left(), midY), OnboardingPalette::blue()), 150);
    EXPECT_GT(distance(pressed.pixelColor(shape.right(), midY), OnboardingPalette::blue()), 150);
    // Eight pixels in clears the edge, which has moved in by about 2 px. Blue at 0.8 over the
    // light page is about (62, 132, 242).
    EXPECT_TRUE(pixelNear(pressed, shape.left() + 8, midY,
                          over(withAlpha(OnboardingPalette::blue(), 0.8), background(false)), 6));

    QTest::mouseRelease(&button, Qt::LeftButton, {}, shape.center());
    // The way back takes the same 150 ms and must end at full opacity and size.
    clock->advance(150ms);
    EXPECT_NEAR(drawnOpacity(drawn(), rest), 1.0, 0.01);
    EXPECT_NEAR(drawnScale(drawn(), rest), 1.0, 0.002);
}

TEST_F(PrimaryButtonTest, UnderReduceMotionAPressFadesAtOnceWithoutShrinking)
{
    source->setReduceMotion(true);
    const QRect shape = this->shape();
    const QImage rest = drawn();
    QTest::mousePress(&button, Qt::LeftButton, {}, shape.center());
    // No time has passed since the press, so the final opacity must be there in the first drawing.
    EXPECT_NEAR(drawnOpacity(drawn(), rest), 0.8, 0.01);
    EXPECT_NEAR(drawnScale(drawn(), rest), 1.0, 0.002);
    // A stopped ticker shows that the fade was set directly and no animation is left to run.
    EXPECT_FALSE(environment.ticker().isRunning());
    const QImage pressed = shot(QStringLiteral("onboarding-primary-button-pressed-reduced"));
    // One pixel in is still covered here because the shape keeps its full width; the animated
    // press has to be probed further in.
    EXPECT_TRUE(pixelNear(pressed, shape.left() + 1, shape.center().y(),
                          over(withAlpha(OnboardingPalette::blue(), 0.8), background(false)), 6));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, shape.center());
}

TEST_F(PrimaryButtonTest, DisabledIsFaintAndCastsNoShadow)
{
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // Taken while the button is still enabled: it is the full-strength reference for the 0.4 that
    // follows.
    const QImage rest = drawn();
    button.setEnabled(false);
    EXPECT_NEAR(drawnOpacity(drawn(), rest), 0.4, 0.01);
    const QRect shape = this->shape();
    QTest::mouseClick(&button, Qt::LeftButton, {}, shape.center());
    EXPECT_EQ(clicks.count(), 0);
    // The click must leave the disabled fade as it was, besides not being counted.
    EXPECT_NEAR(drawnOpacity(drawn(), rest), 0.4, 0.01);

    const LightAndDark shots =
        screenshotsInLightAndDark(button, *source, "onboarding-primary-button-disabled", background);
    for (const bool dark : {false, true}) {
        const QImage& image = dark ? shots.dark : shots.light;
        EXPECT_TRUE(pixelNear(image, shape.left() + 1, shape.center().y(),
                              over(withAlpha(OnboardingPalette::blue(), 0.4), background(dark)), 4));
        // Probes the row 5 px below the shape, where the enabled button shows its shadow, at every
        // fourth pixel; a tolerance of 1 leaves no room for a tint.
        for (int x = 0; x < image.width(); x += 4) {
            EXPECT_TRUE(pixelNear(image, x, shape.bottom() + 5, background(dark), 1));
        }
    }
}

// Gives the tests without a parameter their own suite; the two parameterised fixtures keep to
// TEST_P.
class JourneyBlocksTest : public KitFixture
{
};

// One progress state with what the pixels and the screen reader should give for it.
struct ProgressCase
{
    // Zero-based, while the spoken value counts from one: index 2 of 6 reads "3 / 6".
    int index;
    // May be zero or negative; both draw nothing and read as 0.
    int count;
    // Capsule widths from left to right: 28 for the current step, 12 for the others.
    std::vector<int> widths;
    // Steps up to and including the current one are blue, so index 2 gives 3; without steps it is
    // 0.
    int blue;
    QString value;
};

class JourneyProgressTest : public KitFixture, public ::testing::WithParamInterface<ProgressCase>
{
};

TEST_P(JourneyProgressTest, DrawsOneCapsulePerStepAndReadsAsOneElement)
{
    const ProgressCase& c = GetParam();
    JourneyProgress progress(c.index, c.count);
    // The extra 20 px leave 10 on either side of the row, so the first and last capsules stand
    // clear of the image's edges.
    progress.resize(progress.sizeHint().width() + 20, JourneyProgress::dotHeight);
    progress.show();
    const QString name = QStringLiteral("journey-progress-%1-%2").arg(c.index).arg(c.count);
    const LightAndDark shots = screenshotsInLightAndDark(progress, *source, name, background);

    for (const bool dark : {false, true}) {
        const QImage& image = dark ? shots.dark : shots.light;
        const QColor page = background(dark);
        std::vector<int> widths;
        int blue = 0;
        int run = 0;
        bool runIsBlue = false;
        // Runs one column past the image. That last round reads as page colour, so a run that
        // reached the right edge would still be closed and counted.
        for (int x = 0; x <= image.width(); ++x) {
            const QColor pixel = x < image.width() ? image.pixelColor(x, 1) : page;
            if (distance(pixel, page) > 10) {
                // One pixel close to the blue marks the whole run, since the rounded ends are
                // blended with the page and would not match by themselves.
                runIsBlue = runIsBlue || distance(pixel, OnboardingPalette::blue()) <= 3;
                ++run;
            } else if (run > 0) {
                widths.push_back(run);
                blue += runIsBlue ? 1 : 0;
                run = 0;
                runIsBlue = false;
            }
        }
        EXPECT_EQ(widths, c.widths) << (dark ? "dark" : "light");
        EXPECT_EQ(blue, c.blue) << (dark ? "dark" : "light");
        // Dots ahead are the primary colour at 9 %.
        if (c.index + 1 < c.count) {
            // Centre of the last dot: half a dot left of the 10 px margin. For six steps the hint
            // is 5 * 12 + 28 + 5 * 6 = 118, the image 138 wide, and x = 138 - 10 - 6 = 122.
            const int x = image.width() - 10 - JourneyProgress::dotWidth / 2;
            EXPECT_TRUE(pixelNear(image, x, 1,
                                  over(Palette::primary(dark ? Appearance::dark : Appearance::light, 0.09), page), 2));
        }
    }

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&progress);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Setup progress"));
    EXPECT_EQ(accessible->text(QAccessible::Value), c.value);
    // Without children, a screen reader meets the row as one element and not as separate dots.
    EXPECT_EQ(accessible->childCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, JourneyProgressTest,
                         ::testing::Values(ProgressCase{0, 6, {28, 12, 12, 12, 12, 12}, 1, QStringLiteral("1 / 6")},
                                           ProgressCase{2, 6, {12, 12, 28, 12, 12, 12}, 3, QStringLiteral("3 / 6")},
                                           ProgressCase{5, 6, {12, 12, 12, 12, 12, 28}, 6, QStringLiteral("6 / 6")},
                                           ProgressCase{0, 0, {}, 0, QStringLiteral("1 / 0")},
                                           ProgressCase{0, -3, {}, 0, QStringLiteral("1 / 0")}));

TEST_F(JourneyBlocksTest, JourneyProgressSpacesItsDotsSixApart)
{
    JourneyProgress progress(1, 3);
    EXPECT_EQ(progress.sizeHint(), QSize(12 + 28 + 12 + 2 * 6, 4));
    // Changing the steps of a living widget must change its size hint as well: from 64 to 82 px
    // wide.
    progress.setProgress(2, 4);
    EXPECT_EQ(progress.sizeHint(), QSize(3 * 12 + 28 + 3 * 6, 4));
}

class JourneyHeadingTest : public KitFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(JourneyHeadingTest, TitleIsABoldHeadingSizedByCompact)
{
    const bool compact = GetParam();
    JourneyHeading heading(QStringLiteral("Welcome to Quibrel"),
                           QStringLiteral("Speak, and your words arrive as text."), compact);
    KitLabel* title = heading.titleLabel();
    EXPECT_EQ(title->font().pixelSize(), compact ? 28 : 34);
    EXPECT_EQ(title->font().weight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(title->font().letterSpacing(), -0.75);
    // The type matters as much as the number: with absolute spacing, -0.75 is in pixels and not a
    // percentage.
    EXPECT_EQ(title->font().letterSpacingType(), QFont::AbsoluteSpacing);
    ASSERT_NE(heading.detailLabel(), nullptr);
    EXPECT_EQ(heading.detailLabel()->font().pixelSize(), 16);
    EXPECT_EQ(heading.detailLabel()->ink(), KitLabel::Ink::secondary);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(title);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Heading);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Welcome to Quibrel"));

    // The height comes from the width first, so that wrapped lines are not cut off in the
    // screenshots.
    heading.resize(420, heading.heightForWidth(420));
    heading.show();
    const LightAndDark shots = screenshotsInLightAndDark(
        heading, *source, compact ? QStringLiteral("journey-heading-compact") : QStringLiteral("journey-heading"),
        background);
    for (const bool dark : {false, true}) {
        const QImage& image = dark ? shots.dark : shots.light;
        const QColor ink = OnboardingPalette::ink(dark ? Appearance::dark : Appearance::light);
        bool inked = false;
        const QRect area = title->geometry();
        for (int y = area.top(); y <= area.bottom() && !inked; ++y) {
            for (int x = area.left(); x <= area.right() && !inked; ++x) {
                // Glyph rims blend with the page, so the search is for a single pixel of nearly
                // pure ink, and both loops stop once it is found.
                inked = distance(image.pixelColor(x, y), ink) <= 6;
            }
        }
        EXPECT_TRUE(inked) << (dark ? "dark" : "light");
    }
}

INSTANTIATE_TEST_SUITE_P(Compact, JourneyHeadingTest, ::testing::Bool());

TEST_F(JourneyBlocksTest, JourneyHeadingWithoutDetailHoldsOnlyTheTitle)
{
    JourneyHeading heading(QStringLiteral("What do you write most?"), QString(), false);
    // An empty detail must give no label at all, not an empty one that would still take part in
    // the layout.
    EXPECT_EQ(heading.findChildren<KitLabel*>().size(), 1);
    EXPECT_EQ(heading.detailLabel(), nullptr);
    heading.setDetail(QStringLiteral("Pick one"));
    EXPECT_EQ(heading.findChildren<KitLabel*>().size(), 2);
    heading.setDetail(QString());
    // Counted without a turn of the event loop, so the detail label has to be gone by the time
    // setDetail() returns; one merely waiting for deleteLater() would still be found.
    EXPECT_EQ(heading.findChildren<KitLabel*>().size(), 1);
    heading.setCompact(true);
    EXPECT_EQ(heading.titleLabel()->font().pixelSize(), 28);
}

TEST_F(JourneyBlocksTest, JourneyHeadingDetailLinesAreFourApartAndReadAsPlainText)
{
    const QString detail = QStringLiteral("Words <b>& symbols</b> stay as written, over several lines of detail text");
    JourneyHeading heading(QStringLiteral("Title"), detail, false);
    KitLabel* label = heading.detailLabel();
    ASSERT_NE(label, nullptr);
    // The distance expected between lines: the font's own spacing plus the 4 px.
    const int pitch = label->fontMetrics().lineSpacing() + 4;
    const int oneLine = label->heightForWidth(2000);
    const int wrapped = label->heightForWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("several lines")));
    // Derives the number of added lines from the height, so the test need not know where the text
    // breaks. Were the font's spacing 20, the pitch would be 24 and five more lines would add 120.
    // Without the extra 4 px they would add 100, which rounds to 4 lines or 96, and the next check
    // would miss by 4.
    const int extraLines = qRound(double(wrapped - oneLine) / pitch);
    EXPECT_GE(extraLines, 3);
    EXPECT_NEAR(wrapped - oneLine, extraLines * pitch, 2);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(accessible, nullptr);
    // The name equals the text with its tags and ampersand, so nothing was read as markup.
    EXPECT_EQ(accessible->text(QAccessible::Name), detail);
    heading.resize(200, heading.heightForWidth(200));
    heading.show();
    takeScreenshot(heading, QStringLiteral("journey-heading-detail-lines"), background(false));
}

TEST_F(JourneyBlocksTest, JourneyHeadingWrapsToItsFullHeightAtAnyWidth)
{
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new JourneyHeading(
        QStringLiteral("Your voice, written out properly in every application you use"),
        QStringLiteral("Hold the shortcut, speak naturally, and let go. The finished text lands where your cursor is."),
        false);
    column->addWidget(heading);
    // The stretch takes the spare part of the 600 px height, so that the heading is not pulled
    // taller than it needs to be.
    column->addStretch();
    ASSERT_TRUE(heading->hasHeightForWidth());
    EXPECT_GT(heading->heightForWidth(240), heading->heightForWidth(700));

    for (const int width : {240, 700}) {
        host.resize(width, 600);
        host.show();
        // Lets the layout act on the new size before the labels are measured.
        QCoreApplication::processEvents();
        for (KitLabel* label : {heading->titleLabel(), heading->detailLabel()}) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << width;
        }
        // bottom() is the title's last row, hence the -1: with that row at 99 and the detail
        // starting at 114, the gap is 114 - 99 - 1 = 14.
        EXPECT_EQ(heading->detailLabel()->y() - heading->titleLabel()->geometry().bottom() - 1, 14);
    }
    takeScreenshot(host, QStringLiteral("journey-heading-narrow"), background(false));
}

} // namespace
