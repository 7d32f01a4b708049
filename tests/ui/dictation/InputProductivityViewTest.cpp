#include "ui/dictation/InputProductivityView.h"
#include "support/FindWidget.h"
#include "support/KitFixture.h"
#include "support/ScopedLocale.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/ContextHelp.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/SymbolView.h"

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <ostream>

namespace {

class InputProductivityViewTest : public KitFixture
{
public:
    // The card at a width its holder might give it, laid out and on screen.
    void show(InputProductivityView& view)
    {
        view.resize(360, view.hasHeightForWidth() ? view.heightForWidth(360) : view.sizeHint().height());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
    }

    static QRect rectIn(const QWidget& ancestor, const QWidget* child)
    {
        return {child->mapTo(&ancestor, QPoint(0, 0)), child->size()};
    }
};

// A user with no counted dictation sees only the sentence, whatever the other figures hold.
TEST_F(InputProductivityViewTest, WithoutADictationOnlyTheEmptyTextShows)
{
    InputProductivityView view(InputProductivity{500, 0, 600}, false);
    show(view);
    EXPECT_TRUE(find<KitLabel>(&view, QStringLiteral("productivity-empty"))->isVisible());
    EXPECT_EQ(find<KitLabel>(&view, QStringLiteral("productivity-empty"))->text(),
              QStringLiteral("Your first dictation starts your progress. Words written and "
                             "estimated time saved will appear here."));
    EXPECT_TRUE(find<KitLabel>(&view, QStringLiteral("productivity-empty"))->wordWrap());
    EXPECT_FALSE(find<QWidget>(&view, QStringLiteral("productivity-figures"))->isVisible());
    screenshotsInLightAndDark(view, *source, QStringLiteral("productivity-empty"), pageBackground);

    view.setMetrics(InputProductivity{12, 1, 10});
    EXPECT_FALSE(find<KitLabel>(&view, QStringLiteral("productivity-empty"))->isVisible());
    EXPECT_TRUE(find<QWidget>(&view, QStringLiteral("productivity-figures"))->isVisible());
}

struct FigureCase
{
    const char* name;
    InputProductivity metrics;
    const char* locale;
    QString words;
    QString minutes;
};

void PrintTo(const FigureCase& c, std::ostream* out)
{
    *out << c.name;
}

class FigureTest : public InputProductivityViewTest, public ::testing::WithParamInterface<FigureCase>
{
};

// Words in the locale's integer style; minutes rounded to a tenth with a full stop in every locale
// and never grouped.
TEST_P(FigureTest, ShowsTheFiguresInTheirFormats)
{
    const FigureCase& c = GetParam();
    const ScopedLocale locale(QString::fromLatin1(c.locale));
    InputProductivityView view(c.metrics, false);
    EXPECT_EQ(find<KitLabel>(&view, QStringLiteral("productivity-words-value"))->text(), c.words);
    EXPECT_EQ(find<KitLabel>(&view, QStringLiteral("productivity-minutes-value"))->text(), c.minutes);
    EXPECT_EQ(find<KitLabel>(&view, QStringLiteral("productivity-words-label"))->text(),
              QStringLiteral("Words written"));
    EXPECT_EQ(find<KitLabel>(&view, QStringLiteral("productivity-minutes-label"))->text(),
              QStringLiteral("Minutes saved · estimated"));
}

INSTANTIATE_TEST_SUITE_P(
    Figures, FigureTest,
    ::testing::Values(FigureCase{"first", {12, 1, 10}, "en_US", "12", "0.2"},
                      FigureCase{"nothingSaved", {3, 1, 0}, "en_US", "3", "0.0"},
                      FigureCase{"almostAMinute", {3, 1, 59.9}, "en_US", "3", "1.0"},
                      FigureCase{"threeSeconds", {3, 1, 3}, "en_US", "3", "0.1"},
                      FigureCase{"underHalfATenth", {3, 1, 2.9}, "en_US", "3", "0.0"},
                      FigureCase{"groupedInEnglish", {12345, 40, 74070}, "en_US", "12,345", "1234.5"},
                      FigureCase{"groupedInGerman", {12345, 40, 74070}, "de_DE", "12.345", "1234.5"}),
    [](const auto& info) { return std::string(info.param.name); });

// Side by side the blocks stand 32 apart, centred on each other; stacked, the minutes stand 20 below
// the words, both at the leading edge. The same blocks move between the two.
TEST_F(InputProductivityViewTest, StandsSideBySideOrStacked)
{
    InputProductivityView view(InputProductivity{1234, 3, 95}, false);
    show(view);
    QWidget* words = find<QWidget>(&view, QStringLiteral("productivity-words"));
    QWidget* minutes = find<QWidget>(&view, QStringLiteral("productivity-minutes"));
    QRect w = rectIn(view, words);
    QRect m = rectIn(view, minutes);
    EXPECT_EQ(m.left() - w.right() - 1, 32);
    EXPECT_NEAR(w.center().y(), m.center().y(), 1);
    EXPECT_EQ(w.left(), 0);
    screenshotsInLightAndDark(view, *source, QStringLiteral("productivity-horizontal"), pageBackground);

    view.setVertical(true);
    view.resize(360, view.hasHeightForWidth() ? view.heightForWidth(360) : view.sizeHint().height());
    QCoreApplication::processEvents();
    EXPECT_EQ(find<QWidget>(&view, QStringLiteral("productivity-words")), words);
    EXPECT_EQ(find<QWidget>(&view, QStringLiteral("productivity-minutes")), minutes);
    w = rectIn(view, words);
    m = rectIn(view, minutes);
    EXPECT_EQ(m.top() - w.bottom() - 1, 20);
    EXPECT_EQ(w.left(), 0);
    EXPECT_EQ(m.left(), 0);
    screenshotsInLightAndDark(view, *source, QStringLiteral("productivity-vertical"), pageBackground);
}

// An owner short of height asks how tall either arrangement is before choosing one: the answer is
// what the card then takes, the figures' blocks or the empty sentence at that width.
TEST_F(InputProductivityViewTest, TellsTheHeightOfEitherArrangement)
{
    for (const InputProductivity& metrics : {InputProductivity{1234, 3, 95}, InputProductivity{0, 0, 0}}) {
        InputProductivityView view(metrics, true);
        const int stacked = view.heightFor(true, 360);
        const int beside = view.heightFor(false, 360);
        for (const bool vertical : {true, false}) {
            view.setVertical(vertical);
            // The new arrangement reaches the card's own size a pass of the event loop later.
            QCoreApplication::processEvents();
            show(view);
            EXPECT_EQ(view.height(), vertical ? stacked : beside) << metrics.sessions << " " << vertical;
        }
        if (metrics.sessions > 0) {
            EXPECT_EQ(stacked - beside,
                      find<QWidget>(&view, QStringLiteral("productivity-minutes"))->height() + 20 +
                          find<QWidget>(&view, QStringLiteral("productivity-words"))->height() -
                          std::max(find<QWidget>(&view, QStringLiteral("productivity-words"))->height(),
                                   find<QWidget>(&view, QStringLiteral("productivity-minutes"))->height()));
        } else {
            EXPECT_EQ(stacked, beside) << "the empty sentence is the same either way";
        }
    }
}

// Only the minutes carry the help button, and it tells how the estimate is made.
TEST_F(InputProductivityViewTest, TheFootnoteIsBehindTheMinutesHelpButton)
{
    InputProductivityView view(InputProductivity{12, 1, 10}, true);
    show(view);
    EXPECT_TRUE(find<QWidget>(&view, QStringLiteral("productivity-minutes"))
                    ->isAncestorOf(find<ContextHelp>(&view, QStringLiteral("productivity-help"))));
    EXPECT_TRUE(find<QWidget>(&view, QStringLiteral("productivity-words"))->findChildren<ContextHelp*>().isEmpty());
    QTest::mouseClick(find(&view, QStringLiteral("contextHelpButton")), Qt::LeftButton);
    auto* popover = find(&view, QStringLiteral("contextHelpPopover"));
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(popover->isVisible());
    auto* text = find<KitLabel>(popover, QStringLiteral("contextHelpText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(),
              QStringLiteral("On this computer. Estimated against typing 40 words/min, minus recording and "
                             "processing time. Word counts are approximate, not billing usage."));
    popover->hide();
}

} // namespace
