#include "ui/translation/MediaCurrentCaption.h"
#include "ui/translation/VideoCaptionOverlay.h"

#include "support/KitFixture.h"
#include "support/WidgetScreenshot.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Content = TranslationDisplaySettings::Content;

// Both views fit a long translation the same way, each down to its own floor: the caption to
// three quarters of its size, the overlay to half.
enum class View
{
    caption,
    overlay,
};

enum class Expect
{
    // Two lines at the full size.
    wraps,
    // Two lines at a smaller size, nothing cut.
    shrinks,
    // Two lines at the floor, the second ending in "…".
    elides,
};

struct FitCase
{
    View view;
    Expect expect;
    // The text's length on one line at the full size, in widths of the text column.
    double columns;
};

class CaptionFit : public KitFixture, public ::testing::WithParamInterface<FitCase>
{
protected:
    static constexpr QSize size{600, 200};
    static constexpr double fullSize = 22;

    // Words until the text is `columns` text columns long at the full size.
    static QString textOf(double columns, const QFont& font, qreal column, const QPaintDevice& device)
    {
        const QStringList words{QStringLiteral("morning"), QStringLiteral("the"),     QStringLiteral("river"),
                                QStringLiteral("quietly"), QStringLiteral("carries"), QStringLiteral("light")};
        QString text;
        const QFontMetricsF metrics(font, &device);
        for (int i = 0; metrics.horizontalAdvance(text) < columns * column; ++i) {
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + words[i % words.size()];
        }
        return text;
    }
};

TEST_P(CaptionFit, WrapsThenShrinksThenElides)
{
    const FitCase& c = GetParam();
    TranslationDisplaySettings settings;
    settings.content = Content::translation;
    settings.fontSize = fullSize;
    settings.overlayFontSize = fullSize;

    std::unique_ptr<QWidget> widget;
    qreal column = 0;
    double floor = 0;
    if (c.view == View::caption) {
        widget = std::make_unique<MediaCurrentCaption>(std::nullopt, settings, false);
        column = size.width() - 2 * MediaCurrentCaption::horizontalPadding;
        floor = fullSize * MediaCurrentCaption::minimumScale;
    } else {
        widget = std::make_unique<VideoCaptionOverlay>(std::nullopt, settings);
        column = size.width() - 2 * (VideoCaptionOverlay::sidePadding + VideoCaptionOverlay::plateHorizontalPadding);
        floor = fullSize * VideoCaptionOverlay::minimumScale;
    }
    widget->resize(size);
    const QString text = textOf(c.columns, CaptionText::systemFont(fullSize, QFont::Normal, *widget), column, *widget);
    TranslationLine line;
    line.translated = text;

    const CaptionText* fitted = nullptr;
    std::vector<MediaCurrentCaption::Block> blocks;
    std::vector<VideoCaptionOverlay::Row> rows;
    if (auto* caption = qobject_cast<MediaCurrentCaption*>(widget.get())) {
        caption->setLine(line);
        blocks = MediaCurrentCaption::layout(line, settings, false, QRectF(QPointF(), QSizeF(size)), Appearance::light,
                                             *widget);
        ASSERT_EQ(blocks.size(), 1u);
        fitted = &blocks.front().text;
    } else {
        static_cast<VideoCaptionOverlay*>(widget.get())->setLine(line);
        rows = VideoCaptionOverlay::layout(line, settings, QRectF(QPointF(), QSizeF(size)), *widget);
        ASSERT_EQ(rows.size(), 1u);
        fitted = &rows.front().text;
        // The plate holds the two lines.
        EXPECT_NEAR(rows.front().plate.height(), fitted->size().height() + 8, 0.01);
    }
    const QString name = QStringLiteral("fit-%1-%2")
                             .arg(c.view == View::caption ? QStringLiteral("caption") : QStringLiteral("overlay"))
                             .arg(int(c.expect));
    screenshotsInLightAndDark(*widget, *source, name,
                              [](bool dark) { return dark ? QColor(30, 30, 30) : QColor(200, 200, 200); });

    ASSERT_EQ(fitted->lines().size(), 2) << fitted->lines().join(QLatin1Char('|')).toStdString();
    for (const QString& shown : fitted->lines()) {
        EXPECT_LE(QFontMetricsF(fitted->font(), widget.get()).horizontalAdvance(shown), column + 0.5);
    }
    // The size the lines are drawn at, in pixels of the widget.
    const qreal pixels = CaptionText::pixelsOf(fitted->font(), *widget);
    switch (c.expect) {
    case Expect::wraps:
        EXPECT_NEAR(pixels, fullSize, 1e-6);
        break;
    case Expect::shrinks:
        EXPECT_GT(pixels, floor + 1e-6);
        EXPECT_LT(pixels, fullSize - 1e-6);
        // In half-pixel steps.
        EXPECT_NEAR(std::remainder(fullSize - pixels, 0.5), 0.0, 1e-6);
        break;
    case Expect::elides:
        EXPECT_NEAR(pixels, floor, 1e-6);
        break;
    }
    if (c.expect == Expect::elides) {
        EXPECT_TRUE(fitted->lines().last().endsWith(QChar(0x2026)));
        EXPECT_TRUE(text.startsWith(fitted->lines().first()));
    } else {
        // Nothing lost: the lines are the text, broken at a space.
        EXPECT_EQ(fitted->lines().join(QLatin1Char(' ')), text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CaptionText, CaptionFit,
    ::testing::Values(FitCase{View::caption, Expect::wraps, 1.5}, FitCase{View::caption, Expect::shrinks, 2.2},
                      FitCase{View::caption, Expect::elides, 6}, FitCase{View::overlay, Expect::wraps, 1.5},
                      FitCase{View::overlay, Expect::shrinks, 2.6}, FitCase{View::overlay, Expect::elides, 6}));

TEST(CaptionText, LineBreaksInTheTextAreKept)
{
    QWidget device;
    const QFont font = CaptionText::systemFont(20, QFont::Normal, device);
    const CaptionText twoLines(QStringLiteral("first\nsecond"), font, 0.5, 400, device);
    EXPECT_EQ(twoLines.lines(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_NEAR(CaptionText::pixelsOf(twoLines.font(), device), 20, 1e-6);

    // A third line cannot be shown at any size: the second says that more follows.
    const CaptionText threeLines(QStringLiteral("first\r\nsecond\nthird"), font, 0.5, 400, device);
    EXPECT_EQ(threeLines.lines(), (QStringList{QStringLiteral("first"), QStringLiteral("second…")}));
    EXPECT_NEAR(CaptionText::pixelsOf(threeLines.font(), device), 10, 1e-6);
}

TEST(CaptionText, FractionalSizesArePixelsOnTheDevice)
{
    QWidget device;
    const QFont font = CaptionText::systemFont(14.58, QFont::Bold, device);
    EXPECT_NEAR(CaptionText::pixelsOf(font, device), 14.58, 1e-6);
    EXPECT_EQ(font.weight(), QFont::Bold);
    // The glyphs grow with the fraction.
    EXPECT_LT(
        QFontMetricsF(CaptionText::systemFont(14, QFont::Normal, device), &device).horizontalAdvance("MMMMMMMMMM"),
        QFontMetricsF(CaptionText::systemFont(14.5, QFont::Normal, device), &device).horizontalAdvance("MMMMMMMMMM"));
}

} // namespace
