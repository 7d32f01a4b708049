#include "ui/main/ResultView.h"
#include "support/ActionButtonLook.h"
#include "support/FindWidget.h"
#include "ui/dictation/DictationViewFixture.h"

#include "ui/kit/ActionButton.h"
#include "ui/kit/Card.h"
#include "ui/kit/KitLabel.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>

#include <memory>

namespace {

// The last-result sheet over the central model; the results come from practice dictations the
// service answers with a text and a transcript of the test's choosing.
class ResultViewTest : public DictationViewFixture
{
public:
    // A whole practice dictation whose output is `text` and whose transcript is `transcript`.
    void dictate(const QString& text, const std::optional<QString>& transcript)
    {
        InputJob done = serviceJob(QStringLiteral("succeeded"), text);
        done.result->transcript = transcript;
        service.on("POST", QStringLiteral("/v1/input"), jobReply(done));
        service.on("PUT", receiptPath(done), FakeService::Reply::json("{\"data\":{}}"));
        model->dictation()->startDictation(true);
        ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::listening; }));
        record(0.5);
        model->dictation()->finishDictation();
        ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::delivered; }));
        ASSERT_EQ(model->dictation()->lastText(), text);
    }

    ResultView& open()
    {
        model->dictation()->setShowLastResult(true);
        if (!sheet) {
            sheet = std::make_unique<ResultView>(*model);
        }
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return *sheet;
    }

    // The cards shown now, in order, as they stand in the sheet's scrolling column.
    static QList<Card*> cards(const ResultView& view)
    {
        QList<Card*> shown;
        for (Card* card : find<QScrollArea>(&view, QStringLiteral("resultScroll"))
                              ->widget()
                              ->findChildren<Card*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!card->isHidden()) {
                shown.append(card);
            }
        }
        return shown;
    }

    // The title and the text of the index-th card shown, as the sheet reads them out.
    static QString cardTitle(const ResultView& view, int index)
    {
        return find<KitLabel>(cards(view).at(index), QStringLiteral("resultCardTitle"))->text();
    }
    static QString cardText(const ResultView& view, int index)
    {
        return find<KitLabel>(cards(view).at(index), QStringLiteral("resultCardText"))->text();
    }

    void shoot(const QString& name)
    {
        screenshotsInLightAndDark(*sheet, *source, name, [](bool dark) { return pageBackground(dark); });
    }

    std::unique_ptr<ResultView> sheet;
};

struct SheetCase
{
    const char* name;
    QString text;
    std::optional<QString> transcript;
    QStringList titles;
    int minimumHeight;
    int maximumHeight;
};

class ResultViewCards : public ResultViewTest, public ::testing::WithParamInterface<SheetCase>
{
};

QString manyWords(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i) {
        words.append(QStringLiteral("word%1").arg(i % 97));
    }
    return words.join(QLatin1Char(' '));
}

// The original is shown only when it differs from the output; the sheet is 620 wide and as high as
// its texts need, from 310 up to 580.
TEST_P(ResultViewCards, ShowTheCardsAtTheirHeight)
{
    const SheetCase& c = GetParam();
    if (!c.text.isEmpty() || c.transcript.has_value()) {
        dictate(c.text, c.transcript);
    }
    ResultView& view = open();
    EXPECT_EQ(view.width(), ResultView::sheetWidth);
    EXPECT_GE(view.height(), c.minimumHeight);
    EXPECT_LE(view.height(), c.maximumHeight);
    QStringList titles;
    for (int i = 0; i < cards(view).size(); ++i) {
        titles.append(cardTitle(view, i));
    }
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(cardText(view, cards(view).size() - 1), c.text);
    if (c.titles.size() == 2 && c.transcript.value_or(QString()).isEmpty()) {
        EXPECT_EQ(cardText(view, 0), QStringLiteral("Original unavailable"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultViewCards,
    ::testing::Values(SheetCase{"bothEmpty", QString(), std::nullopt, {QStringLiteral("Output")}, 310, 310},
                      SheetCase{"equal",
                                QStringLiteral("Hello there."),
                                QStringLiteral("Hello there."),
                                {QStringLiteral("Output")},
                                310,
                                310},
                      SheetCase{"transcriptEmpty",
                                QStringLiteral("Hello there."),
                                std::nullopt,
                                {QStringLiteral("Original"), QStringLiteral("Output")},
                                390,
                                430},
                      SheetCase{"differ",
                                QStringLiteral("Hallo zusammen."),
                                QStringLiteral("Hello everyone."),
                                {QStringLiteral("Original"), QStringLiteral("Output")},
                                390,
                                430}),
    [](const auto& info) { return std::string(info.param.name); });

// A very long output makes the tallest sheet, whose cards scroll.
TEST_F(ResultViewTest, ALongOutputScrollsInTheTallestSheet)
{
    const QString text = manyWords(10000);
    dictate(text, text);
    ResultView& view = open();
    EXPECT_EQ(view.size(), QSize(620, 580));
    ASSERT_EQ(cards(view).size(), 1);
    EXPECT_EQ(cardText(view, 0), text);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return find<QScrollArea>(&view, QStringLiteral("resultScroll"))->verticalScrollBar()->maximum() > 1000;
    }));
}

// "Copy output" puts exactly the output on the clipboard and then says "Copied" until the sheet
// closes; the next presentation offers "Copy output" again.
TEST_F(ResultViewTest, CopyingSaysSoUntilTheSheetCloses)
{
    dictate(QStringLiteral("Copy me, please."), QStringLiteral("copy me please"));
    ResultView& view = open();
    EXPECT_EQ(find<ActionButton>(&view, QStringLiteral("resultCopy"))->text(), QStringLiteral("Copy output"));
    EXPECT_TRUE(drawnAs(*find<ActionButton>(&view, QStringLiteral("resultCopy")),
                        ActionButtonLook::prominent(QStringLiteral("doc.on.doc"))));
    QTest::mouseClick(find<ActionButton>(&view, QStringLiteral("resultCopy")), Qt::LeftButton);
    EXPECT_EQ(clipboard->text(), QStringLiteral("Copy me, please."));
    EXPECT_EQ(find<ActionButton>(&view, QStringLiteral("resultCopy"))->text(), QStringLiteral("Copied"));
    EXPECT_TRUE(drawnAs(*find<ActionButton>(&view, QStringLiteral("resultCopy")),
                        ActionButtonLook::prominent(QStringLiteral("checkmark"))));
    shoot(QStringLiteral("result-sheet-copied"));

    QTest::mouseClick(find<ActionButton>(&view, QStringLiteral("resultDone")), Qt::LeftButton);
    EXPECT_FALSE(model->dictation()->showLastResult());
    EXPECT_FALSE(view.isVisible());
    open();
    EXPECT_EQ(find<ActionButton>(&view, QStringLiteral("resultCopy"))->text(), QStringLiteral("Copy output"));
    EXPECT_TRUE(drawnAs(*find<ActionButton>(&view, QStringLiteral("resultCopy")),
                        ActionButtonLook::prominent(QStringLiteral("doc.on.doc"))));
}

// Escape dismisses the sheet as "Done" does; a flag cleared elsewhere closes it too.
TEST_F(ResultViewTest, EscapeOrAClearedFlagDismisses)
{
    dictate(QStringLiteral("Short."), QStringLiteral("Short."));
    ResultView& view = open();
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(model->dictation()->showLastResult());
    open();
    model->dictation()->setShowLastResult(false);
    EXPECT_FALSE(view.isVisible());
}

// A result that finishes while the sheet is open replaces its texts and height.
TEST_F(ResultViewTest, FollowsANewResult)
{
    dictate(QStringLiteral("First."), QStringLiteral("First."));
    ResultView& view = open();
    EXPECT_EQ(cards(view).size(), 1);
    dictate(QStringLiteral("Zweite."), QStringLiteral("Second."));
    EXPECT_EQ(cards(view).size(), 2);
    EXPECT_EQ(cardText(view, 0), QStringLiteral("Second."));
    EXPECT_EQ(cardText(view, 1), QStringLiteral("Zweite."));
    EXPECT_GT(view.height(), 310);
    shoot(QStringLiteral("result-sheet"));
}

// Outside text is plain text: markup in the output shows as typed.
TEST_F(ResultViewTest, MarkupShowsLiterally)
{
    dictate(QStringLiteral("<img src=x>"), QStringLiteral("<b>bold</b>"));
    ResultView& view = open();
    const QList<KitLabel*> labels = view.findChildren<KitLabel*>();
    for (KitLabel* label : labels) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    EXPECT_EQ(cardText(view, 1), QStringLiteral("<img src=x>"));
    EXPECT_EQ(cardText(view, 0), QStringLiteral("<b>bold</b>"));
}

} // namespace
