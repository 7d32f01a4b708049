/*
 * Checks a text widget that lays out transcript text by the text's own language: which edge it
 * keeps to, how it wraps, what it copies and how often the language is examined. The tests look
 * from outside, at the ink in a screenshot, the clipboard and what setValue returns. make builds
 * and shows the widget, inkIn photographs it and inkOf reduces the picture to its outermost ink. A
 * test that wants another preferred language or a counting detector must replace directions before
 * it calls make, since the widget is built from it.
 */
#include "ui/translation/NaturalTranscriptText.h"

#include "support/KitFixture.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/KitPainting.h"
#include "ui/translation/NaturalWritingDirection.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The columns and rows that hold ink: pixels that differ clearly from the background.
struct Ink
{
    // -1 means that no ink was found, which keeps an empty picture apart from ink in column 0.
    int left = -1;
    int right = -1;
    int bottom = -1;
};

Ink inkOf(const QImage& image, const QColor& background)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The channel differences are added up: a step of 20 in each gives 60 and is still
            // background, 21 in each gives 63 and counts. Faint antialiased rims are left out this
            // way.
            if (std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
                    std::abs(pixel.blue() - background.blue()) >
                60) {
                // The first hit has to replace -1, which would otherwise win each minimum; the
                // maxima need no such care.
                ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

class NaturalTranscriptTextTest : public KitFixture
{
protected:
    // The height follows from the value and the width, so setValue comes before heightForWidth. A
    // second call destroys the earlier widget, and a reference kept from the first call is then
    // dangling.
    NaturalTranscriptText& make(const QString& text, int width = 400, double size = 20)
    {
        view = std::make_unique<NaturalTranscriptText>(*directions);
        view->setValue({text, size, false});
        view->resize(width, view->heightForWidth(width));
        view->show();
        return *view;
    }

    Ink inkIn(const QString& name)
    {
        const QColor background = pageBackground(false);
        return inkOf(takeScreenshot(*view, name, background), background);
    }

    // The writing directions the texts are laid out in: the system's preferred language unless a
    // test prefers another.
    std::unique_ptr<NaturalWritingDirection> directions = std::make_unique<NaturalWritingDirection>();
    // Declared after directions, so it is destroyed first and does not outlive the object it was
    // built from.
    std::unique_ptr<NaturalTranscriptText> view;
};

struct EdgeCase
{
    const char* name;
    const char* text;
    const char* preferred;
    bool flushRight;
};

class NaturalDirection : public NaturalTranscriptTextTest, public ::testing::WithParamInterface<EdgeCase>
{
};

TEST_P(NaturalDirection, PutsTheTextAgainstTheLeadingEdgeOfItsOwnLanguage)
{
    const EdgeCase& c = GetParam();
    directions = std::make_unique<NaturalWritingDirection>(QString::fromLatin1(c.preferred));
    make(QString::fromUtf8(c.text));
    const Ink ink = inkIn(QStringLiteral("natural-text-%1").arg(QString::fromLatin1(c.name)));
    ASSERT_GE(ink.left, 0) << "nothing drawn";
    if (c.flushRight) {
        // At a width of 400 the last ink must lie in column 397 or beyond. The free space on the
        // other side shows that the text was moved there and does not just fill the line.
        EXPECT_GE(ink.right, view->width() - 3);
        EXPECT_GT(ink.left, 100);
    } else {
        EXPECT_LE(ink.left, 2);
        EXPECT_LT(ink.right, view->width() - 100);
    }
}

// The mixed case begins with a Latin word and still goes right, so the first letter does not
// decide. Digits carry no language, so the same 12345 follows the preferred one to either side,
// while Latin text keeps to the left even under a Hebrew preference.
INSTANTIATE_TEST_SUITE_P(Texts, NaturalDirection,
                         ::testing::Values(EdgeCase{"hebrew", "שלום עולם", "en", true},
                                           EdgeCase{"hebrewWithLatinWord", "iPhone זה מעולה מאוד", "en", true},
                                           EdgeCase{"arabic", "مرحبا بالعالم", "en", true},
                                           EdgeCase{"latinUnderHebrewPreference", "Hello", "he", false},
                                           EdgeCase{"digitsUnderHebrew", "12345", "he", true},
                                           EdgeCase{"digitsUnderEnglish", "12345", "en", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NaturalTranscriptTextTest, ReadsTheDetectorsOldHebrewCodeAsHe)
{
    EXPECT_EQ(NaturalWritingDirection::dominantLanguage(
                  QString::fromUtf8("שלום לכולם, היום נדבר על מזג האוויר ועל התוכניות שלנו לשבוע הבא")),
              QStringLiteral("he"));
    EXPECT_EQ(NaturalWritingDirection::dominantLanguage(QStringLiteral("12345")), std::nullopt);
}

TEST_F(NaturalTranscriptTextTest, ExaminesEachTextOnceHoweverOftenItIsDrawn)
{
    // The detector counts its runs.
    int examinations = 0;
    // Wraps the real detector, so the layout comes out as usual while the runs are counted.
    directions = std::make_unique<NaturalWritingDirection>(std::nullopt, [&examinations](const QString& text) {
        ++examinations;
        return NaturalWritingDirection::dominantLanguage(text);
    });
    const QString text = QStringLiteral("A sentence examined once");
    make(text);
    EXPECT_EQ(examinations, 1);

    // Drawing, an equal value, a new size or weight and a second widget on the same directions
    // must all reuse the first result. It depends on the text alone and is shared through
    // directions, not kept by one widget.
    inkIn(QStringLiteral("natural-text-repaint"));
    view->repaint();
    EXPECT_FALSE(view->setValue({text, 20, false}));
    // The result tells whether the value changed: the same text at 24 and bold is a change, though
    // not one that needs the detector.
    EXPECT_TRUE(view->setValue({text, 24, true}));
    NaturalTranscriptText other(*directions);
    other.setValue({text, 12, false});
    EXPECT_EQ(examinations, 1);

    view->setValue({text + QStringLiteral("!"), 24, true});
    EXPECT_EQ(examinations, 2);
}

TEST_F(NaturalTranscriptTextTest, ASizeThatIsNoNumberIsNeverTheSameValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    make(QStringLiteral("x"));
    // NaN compares unequal even to itself, so setting the same value twice reports a change both
    // times.
    EXPECT_TRUE(view->setValue({QStringLiteral("x"), nan, false}));
    EXPECT_TRUE(view->setValue({QStringLiteral("x"), nan, false}));
}

TEST_F(NaturalTranscriptTextTest, ShowsMarkupLiterally)
{
    make(QStringLiteral("x"));
    const int plainWidth = inkIn(QStringLiteral("natural-text-x")).right;
    make(QStringLiteral("<b>x</b>"));
    const Ink markup = inkIn(QStringLiteral("natural-text-markup"));
    // Read as markup this would be one bold letter, about as wide as the plain x; the eight
    // literal characters reach more than five times as far.
    EXPECT_GT(markup.right, 5 * plainWidth);
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("<b>x</b>"));
}

TEST_F(NaturalTranscriptTextTest, WrapsAVeryLongLineInFull)
{
    QString text;
    // Each round adds six characters, so the loop stops at 10002 after 1667 rounds and the cut
    // brings the text to exactly 10000.
    for (int i = 0; text.size() < 10000; ++i) {
        text += QStringLiteral("word%1 ").arg(i % 10);
    }
    text.truncate(10000);
    make(text, 300);
    const QFontMetricsF metrics(KitPainting::font(20));
    // The length as one line divided by the width gives the lines needed if no line lost space at
    // its end. The font has to be the size 20 that make uses by default.
    const qreal lines = metrics.horizontalAdvance(text) / 300;
    EXPECT_GE(view->height(), int(lines * metrics.height()));

    const Ink ink = inkIn(QStringLiteral("natural-text-long"));
    // The last line is drawn inside the widget, not cut off below it.
    EXPECT_GE(ink.bottom, view->height() - metrics.height());
    EXPECT_LT(ink.bottom, view->height());
}

TEST_F(NaturalTranscriptTextTest, CopiesTheSelectionWithTheCopyShortcut)
{
    make(QStringLiteral("Copy me"));
    // A known content first, so that an untouched clipboard can be told from one overwritten with
    // nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Without a selection the shortcut copies nothing.
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // The double-click lands near the left edge, yet both words are copied below, so it has to
    // select the whole text and not just the word under the pointer.
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(10, view->height() / 2));
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Copy me"));
}

} // namespace
