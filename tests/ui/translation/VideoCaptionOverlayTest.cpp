/*
 * Checks that the caption overlay paints a translation line as one dark plate for each text it
 * shows, in the places its static layout function computes. The pixel tests build the widget,
 * render it over a flat grey picture or over nothing, and measure the result, in several cases
 * against the rows that layout returns for the same line, settings and rectangle. Other tests ask
 * layout alone which texts appear, and how it copes with cramped rectangles or a font size that is
 * no number. One test sends a mouse press through the overlay to the widget beneath it.
 */
#include "ui/translation/VideoCaptionOverlay.h"

#include "CaptionTesting.h"
#include "support/KitFixture.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

using Content = TranslationDisplaySettings::Content;

// A picture to draw over: a mid grey, so that both the black plates and the white text show.
const QColor video(120, 120, 120);

// The colour expected where a plate covers `under`. It reads the overlay's own opacity, so the
// expectation follows that constant: at 75 % black, the grey 120 comes out near 30.
QColor plateOver(const QColor& under)
{
    QColor plate(Qt::black);
    plate.setAlphaF(VideoCaptionOverlay::plateOpacity);
    return over(plate, under);
}

// The first and last column of row `y` drawn over the picture: a plate's straight sides at its
// middle, where its text lies within.
std::pair<int, int> plateSpan(const QImage& image, int y)
{
    const QRect drawn = inkBounds(image, video, QRect(0, y, image.width(), 1), 20);
    // Both columns are inclusive, because QRect::right() is left + width - 1. A caller must add 1
    // to get a width: columns 100 to 199 are 100 pixels.
    return {drawn.left(), drawn.right()};
}

class VideoCaptionOverlayTest : public KitFixture
{
protected:
    // Ignores the light or dark flag, so one set of expected colours holds for the shots of both
    // appearances.
    static QColor background(bool) { return video; }
};

// A line and a choice of content that together leave no text to show.
struct NothingCase
{
    const char* name;
    // Without a value there is no caption at all, which differs from a line whose texts are empty.
    // Both must draw nothing.
    std::optional<TranslationLine> line;
    Content content;
};

class OverlayDrawsNothing : public VideoCaptionOverlayTest, public ::testing::WithParamInterface<NothingCase>
{
};

TEST_P(OverlayDrawsNothing, LeavingEveryPixelTransparent)
{
    VideoCaptionOverlay overlay(lineOf(QStringLiteral("Guten Morgen"), QStringLiteral("Good morning")),
                                settingsWith(Content::bilingual));
    overlay.resize(480, 270);
    // Shows first, so that taking the caption away must clear it.
    ASSERT_GT(coveredPixels(drawnAlone(overlay)), 0);

    // Between these two calls the overlay still holds the old line under the new content. Only the
    // state after both calls is checked.
    overlay.setSettings(settingsWith(GetParam().content));
    overlay.setLine(GetParam().line);
    EXPECT_EQ(coveredPixels(drawnAlone(overlay)), 0);
    // layout has to agree with the painting: no row at all, rather than rows with empty plates.
    EXPECT_TRUE(
        VideoCaptionOverlay::layout(GetParam().line, settingsWith(GetParam().content), QRectF(overlay.rect()), overlay)
            .empty());
}

// In two of the cases the line does hold a text, but not the one chosen. The overlay must not fall
// back to the other: a missing translation shows nothing under Content::translation, even though
// the original is there.
INSTANTIATE_TEST_SUITE_P(
    VideoCaptionOverlay, OverlayDrawsNothing,
    ::testing::Values(
        NothingCase{"NoLine", std::nullopt, Content::bilingual},
        NothingCase{"TranslationStillEmpty", lineOf(QStringLiteral("Guten Morgen"), QString()), Content::translation},
        NothingCase{"OriginalEmpty", lineOf(QString(), QStringLiteral("Good morning")), Content::original},
        NothingCase{"BothEmpty", lineOf(QString(), QString()), Content::bilingual}),
    [](const ::testing::TestParamInfo<NothingCase>& info) { return std::string(info.param.name); });

// `rows` lists the expected texts from top to bottom, and serves both for the layout and for the
// accessible name.
struct RowsCase
{
    const char* name;
    TranslationLine line;
    Content content;
    QStringList rows;
};

class OverlayRows : public VideoCaptionOverlayTest, public ::testing::WithParamInterface<RowsCase>
{
};

TEST_P(OverlayRows, ShowTheChosenTextsOriginalFirst)
{
    const RowsCase& c = GetParam();
    VideoCaptionOverlay overlay(c.line, settingsWith(c.content));
    // The rectangle comes in as an argument, so this overlay is never resized.
    const auto rows = VideoCaptionOverlay::layout(c.line, settingsWith(c.content), QRectF(0, 0, 800, 450), overlay);
    QStringList texts;
    for (const auto& row : rows) {
        // layout may break a text into several lines. Joined by spaces they can be compared with
        // the whole text, wherever the breaks fall.
        texts.append(row.text.lines().join(QLatin1Char(' ')));
    }
    EXPECT_EQ(texts, c.rows);
    EXPECT_EQ(overlay.accessibleName(), c.rows.join(QLatin1Char('\n')));
}

// In the pending case the translation is empty, so the original stands alone: no second row, and
// no trailing line break in the accessible name.
INSTANTIATE_TEST_SUITE_P(
    VideoCaptionOverlay, OverlayRows,
    ::testing::Values(RowsCase{"Bilingual",
                               lineOf(QStringLiteral("Guten Morgen"), QStringLiteral("Good morning")),
                               Content::bilingual,
                               {QStringLiteral("Guten Morgen"), QStringLiteral("Good morning")}},
                      RowsCase{"BilingualTranslationPending",
                               lineOf(QStringLiteral("Guten Morgen"), QString()),
                               Content::bilingual,
                               {QStringLiteral("Guten Morgen")}},
                      RowsCase{"Original",
                               lineOf(QStringLiteral("Guten Morgen"), QStringLiteral("Good morning")),
                               Content::original,
                               {QStringLiteral("Guten Morgen")}},
                      RowsCase{"Translation",
                               lineOf(QStringLiteral("Guten Morgen"), QStringLiteral("Good morning")),
                               Content::translation,
                               {QStringLiteral("Good morning")}}),
    [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

// The two texts differ clearly in length, so plates that shared one width would fail the
// measurement below.
TEST_F(VideoCaptionOverlayTest, BilingualDrawsTwoPlatesEachAsWideAsItsText)
{
    const QString original = QStringLiteral("Guten Morgen, wie geht es dir heute?");
    const QString translated = QStringLiteral("Good morning");
    VideoCaptionOverlay overlay(lineOf(original, translated), settingsWith(Content::bilingual));
    overlay.resize(640, 360);
    const LightAndDark shots = screenshotsInLightAndDark(overlay, *source, "overlay-bilingual", background);
    const auto rows = VideoCaptionOverlay::layout(lineOf(original, translated), settingsWith(Content::bilingual),
                                                  QRectF(overlay.rect()), overlay);
    ASSERT_EQ(rows.size(), 2u);

    // The font that these settings are expected to lead to: size 22 at normal weight. All widths
    // and heights below are derived from it.
    const QFont font = CaptionText::systemFont(22, QFont::Normal, overlay);
    const QFontMetricsF metrics(font, &overlay);
    // 48 above the bottom, 4 between the plates, the original above.
    EXPECT_NEAR(rows[1].plate.bottom(), 360 - 48, 0.01);
    // Rows run from top to bottom, so rows[1] is the lower plate. In a picture 360 high its bottom
    // lies at 312, and the upper plate ends 4 above its top.
    EXPECT_NEAR(rows[1].plate.top() - rows[0].plate.bottom(), 4, 0.01);
    for (const QImage* image : {&shots.light, &shots.dark}) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QString& text = i == 0 ? original : translated;
            const QRectF& plate = rows[i].plate;
            // Measured in the picture.
            const auto [left, right] = plateSpan(*image, int(plate.center().y()));
            // The plate is the text's advance plus 20, the padding of both sides together. The 1
            // turns inclusive columns into a width, and the tolerance of 2 leaves room for
            // antialiased edges and rounding.
            EXPECT_NEAR(right - left + 1, metrics.horizontalAdvance(text) + 20, 2) << i;
            // The 1 moves the last column to its outer edge, so a plate over columns 270 to 369
            // has its centre at exactly 320, the middle of the 640 wide overlay.
            EXPECT_NEAR((left + right + 1) / 2.0, 320, 1.5) << i;
            // One line's height plus 8, which also proves that neither text was wrapped at this
            // width.
            EXPECT_NEAR(plate.height(), metrics.height() + 8, 1) << i;
            // Black at 75 %, radius 6: the very corner stays the picture.
            EXPECT_TRUE(pixelNear(*image, int(plate.left()) + 3, int(plate.center().y()), plateOver(video), 3)) << i;
            // A square corner would show the plate's dark grey, about 30, far outside the
            // tolerance of 12 around 120.
            EXPECT_TRUE(pixelNear(*image, int(plate.left()), int(plate.top()), video, 12)) << i;
            // White text within.
            const QColor ink = strongestInk(*image, plateOver(video), plate.toAlignedRect().adjusted(4, 2, -4, -2));
            // The search area is inset by 4 and 2, which keeps the plate's edge, where the lighter
            // picture mixes in, from counting as ink.
            EXPECT_GT(ink.lightness(), 235) << i;
        }
        // Nothing drawn beside or under the plates.
        EXPECT_TRUE(pixelNear(*image, 5, 340, video, 0));
        // Row 330 lies between the lower plate's bottom at 312 and the end of the picture at 360.
        EXPECT_TRUE(pixelNear(*image, 320, 360 - 30, video, 0));
    }
}

// `bold` varies only to show that it has no effect. The four cases cover both flags in full, and
// `expected` follows `overlayBold` in each.
struct WeightCase
{
    bool overlayBold;
    bool bold;
    QFont::Weight expected;
};

class OverlayWeight : public VideoCaptionOverlayTest, public ::testing::WithParamInterface<WeightCase>
{
};

TEST_P(OverlayWeight, FollowsOverlayBoldOnly)
{
    const QString original = QStringLiteral("Guten Morgen");
    const QString translated = QStringLiteral("Good morning");
    TranslationDisplaySettings settings = settingsWith(Content::bilingual);
    settings.overlayBold = GetParam().overlayBold;
    settings.bold = GetParam().bold;
    VideoCaptionOverlay overlay(lineOf(original, translated), settings);
    overlay.resize(640, 360);
    // Both flags go into the name, so that the four cases do not share one screenshot name.
    const QImage image = takeScreenshot(
        overlay, QStringLiteral("overlay-bold-%1-%2").arg(settings.overlayBold).arg(settings.bold), video);
    const auto rows =
        VideoCaptionOverlay::layout(lineOf(original, translated), settings, QRectF(overlay.rect()), overlay);
    ASSERT_EQ(rows.size(), 2u);
    const QFont expected = CaptionText::systemFont(22, GetParam().expected, overlay);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].text.font().weight(), GetParam().expected);
        // The plate in the picture is as wide as the text in that weight.
        const auto [left, right] = plateSpan(image, int(rows[i].plate.center().y()));
        EXPECT_NEAR(right - left + 1,
                    QFontMetricsF(expected, &overlay).horizontalAdvance(i ? translated : original) + 20, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(VideoCaptionOverlay, OverlayWeight,
                         ::testing::Values(WeightCase{true, false, QFont::Bold}, WeightCase{false, true, QFont::Normal},
                                           WeightCase{false, false, QFont::Normal},
                                           WeightCase{true, true, QFont::Bold}));

TEST_F(VideoCaptionOverlayTest, AnotherOverlaySizeResizesThePlatesAtOnce)
{
    TranslationDisplaySettings settings = settingsWith(Content::translation);
    settings.overlayFontSize = 14;
    VideoCaptionOverlay overlay(lineOf(QString(), QStringLiteral("Good morning")), settings);
    overlay.resize(640, 360);
    const QImage small = takeScreenshot(overlay, QStringLiteral("overlay-size-14"), video);
    settings.overlayFontSize = 36;
    // The same overlay takes the new size. No event loop runs in between, so the next shot shows
    // whether the change took effect at once.
    overlay.setSettings(settings);
    const QImage large = takeScreenshot(overlay, QStringLiteral("overlay-size-36"), video);
    const QRect smallPlate = inkBounds(small, video, small.rect(), 20);
    const QRect largePlate = inkBounds(large, video, large.rect(), 20);
    // The padding of 20 does not grow with the font, so it is taken off first. What remains is
    // text width, which should grow by 36 / 14, about 2.57.
    EXPECT_NEAR(double(largePlate.width() - 20) / (smallPlate.width() - 20), 36.0 / 14.0, 0.15);
    // The bottom margin is independent of the font size, so a larger plate grows upwards.
    EXPECT_EQ(largePlate.bottom(), smallPlate.bottom());
}

TEST_F(VideoCaptionOverlayTest, ClicksReachTheWidgetBelow)
{
    QWidget window;
    window.resize(480, 270);
    // Declared after `window`, so it is destroyed first and leaves its parent. The other way
    // round, the window would delete a child that lives on the stack.
    QWidget below(&window);
    below.setGeometry(window.rect());
    int presses = 0;
    // Counts presses as they arrive at `below`. A local struct cannot use the test's local
    // variables, hence the pointer, and returning false lets the event go on to the widget.
    struct Counter : QObject
    {
        int* presses;
        explicit Counter(int* p) : presses(p) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            *presses += event->type() == QEvent::MouseButtonPress;
            return false;
        }
    } counter(&presses);
    below.installEventFilter(&counter);
    const TranslationLine line = lineOf(QStringLiteral("Guten Morgen"), QStringLiteral("Good morning"));
    // Created after `below`, so it lies above it and covers it fully. An overlay that took mouse
    // input would receive the press instead.
    VideoCaptionOverlay overlay(line, settingsWith(Content::bilingual), &window);
    overlay.setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const auto rows =
        VideoCaptionOverlay::layout(line, settingsWith(Content::bilingual), QRectF(overlay.rect()), overlay);
    ASSERT_EQ(rows.size(), 2u);
    // On a plate, through the window as a real click arrives.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, rows[1].plate.center().toPoint());
    EXPECT_EQ(presses, 1);
    // Looking up the widget at that point must pass over the overlay too.
    EXPECT_EQ(window.childAt(rows[1].plate.center().toPoint()), &below);
}

TEST_F(VideoCaptionOverlayTest, NoRoomDrawsNothing)
{
    const std::optional<TranslationLine> line = lineOf(QStringLiteral("Guten Morgen"), QStringLiteral("Good"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TranslationDisplaySettings settings = settingsWith(Content::bilingual);
    VideoCaptionOverlay overlay(line, settings);
    // Empty, negative and not-a-number sizes, and also 56 by 100: that one has a real area, yet it
    // must count as too narrow for text.
    for (const QRectF rect : {QRectF(0, 0, 0, 0), QRectF(0, 0, -40, 100), QRectF(0, 0, 300, -10), QRectF(0, 0, 56, 100),
                              QRectF(0, 0, nan, 100)}) {
        EXPECT_TRUE(VideoCaptionOverlay::layout(line, settings, rect, overlay).empty());
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Nothing is read back from the image. The call checks that painting gets through such
        // rectangles without crashing or hanging.
        VideoCaptionOverlay::paint(painter, line, settings, rect, overlay);
    }
}

TEST_F(VideoCaptionOverlayTest, AnOverlaySizeThatIsNoNumberStillLaysOutTheText)
{
    TranslationDisplaySettings settings = settingsWith(Content::translation);
    // Every comparison with NaN is false, so a plain lower and upper limit may let it pass. The
    // layout still has to arrive at a usable font.
    settings.overlayFontSize = std::numeric_limits<double>::quiet_NaN();
    // 200 letters without a space offer no word break, so the text cannot be wrapped between
    // words.
    const TranslationLine line = lineOf(QString(), QString(200, QLatin1Char('w')));
    VideoCaptionOverlay overlay(line, settings);
    const auto rows = VideoCaptionOverlay::layout(line, settings, QRectF(0, 0, 400, 300), overlay);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_GE(rows.front().text.lines().size(), 1);
}

} // namespace
