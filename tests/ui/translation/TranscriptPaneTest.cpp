/*
 * Drives a transcript pane as a running session and a user would, then reads the result back from
 * its widgets. Lines and positions enter through a session host made for the call, pass the pane's
 * content filter, and come out as cards or paragraphs in a virtual list whose scroll bar, row
 * frames and pixels are checked. Two fixtures carry the helpers: one for live sessions, one
 * derived from it with a prepared film. Most checks depend on whether the pane is following, so
 * tests first set that state by wheel, key, press or button. Motion runs on a virtual clock and
 * moves on only when a test advances it.
 */
#include "ui/translation/TranscriptPane.h"

#include "TranslationViewFixture.h"
#include "support/FindWidget.h"
#include "support/PickerSegments.h"
#include "support/PixelProbe.h"
#include "support/ScriptedFilePanels.h"
#include "support/WidgetScreenshot.h"
#include "translation/TranslationRecord.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/MacSegmentedPicker.h"
#include "ui/kit/PlainToolButton.h"
#include "ui/translation/NaturalTranscriptText.h"
#include "ui/translation/TranscriptCard.h"
#include "ui/translation/TranscriptFilter.h"
#include "ui/translation/TranscriptList.h"
#include "ui/translation/TranscriptParagraph.h"

#include <QApplication>
#include <QClipboard>
#include <QLayout>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Content = TranslationDisplaySettings::Content;
using Layout = TranslationDisplaySettings::Layout;

// Builds a finished line with the id "line-<i>", which the tests later use to ask for its row.
// Times are in milliseconds, while positions are given in seconds. Without a text, the original is
// a short sentence that holds the number.
TranslationLine numbered(int i, qint64 start, qint64 end, const QString& text = {})
{
    const QString words = text.isEmpty() ? QStringLiteral("Sentence number %1 of the talk").arg(i) : text;
    return TranslationLine{.id = QStringLiteral("line-%1").arg(i),
                           .start = start,
                           .end = end,
                           .original = words,
                           .translated = QStringLiteral("Satz Nummer %1").arg(i),
                           .language = QStringLiteral("en"),
                           .final = true};
}

// Turns the wheel over `target` at its local point `at`, as the window system delivers it.
void wheelOver(QWidget* target, QPoint at)
{
    // A wheel event carries the local and the global position, so the global one is derived from
    // the target to keep the two in agreement. The angle of 120 is one notch of an ordinary wheel,
    // turned towards the start of the content.
    const QPointF global = target->mapToGlobal(QPointF(at));
    QWheelEvent wheel(QPointF(at), global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // Sending is synchronous: the handlers have run when this returns, so a test can check the
    // pane at once without processing events.
    QApplication::sendEvent(target, &wheel);
}

// Holds one pane over the fixture's model and reads its state from the widgets instead of asking
// the pane. Tests with a live session call run() before they feed sentences with hear(), and
// make() may come before or after the sentences, depending on whether the test is about arriving
// lines or a first display.
class TranscriptPaneTest : public TranslationViewFixture
{
protected:
    // A second call builds the new pane over the same model and destroys the former one, which is
    // how a test gets a fresh first display. Pointers to widgets of the former pane are dangling
    // after that.
    TranscriptPane& make(bool floating = false, bool compact = false, QSize size = {480, 320})
    {
        pane = std::make_unique<TranscriptPane>(model.get(), floating, compact);
        pane->resize(size);
        pane->show();
        // Delivers the pending show and layout events, so that row frames and the scroll range are
        // settled before a test reads them.
        QCoreApplication::processEvents();
        return *pane;
    }

    void setMode(TranslationMode mode) { TranslationSessionHost(model.get()).setMode(mode); }

    // The running session hears sentence `i`.
    void hear(int i, const QString& text = {})
    {
        // Sentence i lasts from i * 1000 to i * 1000 + 900 ms, so sentence 2 covers 2000 to 2900
        // and no two overlap. The generation is read at the time of the call, so the message
        // belongs to whichever session is current. Callers count from 2 because the session has
        // already heard one sentence when run() returns.
        const QString words = text.isEmpty() ? QStringLiteral("Sentence number %1 of the talk").arg(i) : text;
        TranslationSessionHost(model.get())
            .handleRealtimeMessage(finalSentenceResult(i, i * 1000, i * 1000 + 900, words, QStringLiteral("Satz")),
                                   model->generation(), QStringLiteral("s"), 0);
    }

    // The pane's parts, found by their names as a user finds them on screen.
    TranscriptList* list() const { return find<TranscriptList>(pane.get(), QStringLiteral("transcript-list")); }
    QScrollBar* bar() const { return list()->verticalScrollBar(); }

    // Whether the pane follows: its Follow button is on, or in the floating form, the round button
    // that resumes following is away.
    bool following() const
    {
        // The header's button is looked for first because the floating form has none, which leaves
        // the round button to answer. That one is read with isHidden(), its own state, so the
        // answer does not depend on whether the pane's window is on screen.
        if (auto* follow = find<QAbstractButton>(pane.get(), QStringLiteral("transcript-follow"))) {
            return follow->isChecked();
        }
        return find(pane.get(), QStringLiteral("transcript-follow-round"))->isHidden();
    }

    // The rows on screen: the cards or paragraphs the list shows near its viewport.
    QList<QWidget*> shownRows() const
    {
        QList<QWidget*> rows;
        // Direct children only, so the labels inside a card are not visited. Hidden children and
        // those that are neither card nor paragraph are passed over. The order is that of the
        // viewport's children, which need not be top to bottom.
        for (QWidget* child : list()->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isHidden() && (qobject_cast<TranscriptCard*>(child) != nullptr ||
                                       qobject_cast<TranscriptParagraph*>(child) != nullptr)) {
                rows.append(child);
            }
        }
        return rows;
    }

    // Whether the card is drawn with the current line's accent tint, read from its fill under the
    // texts.
    bool tinted(QWidget* card) const
    {
        // The card is drawn without its window background over a page-coloured image, so a tint in
        // the result comes from the card's own fill. The expected colour is the accent at 10 %
        // laid over that page colour.
        const Appearance appearance = appearanceOf(card);
        const QColor background = pageBackground(appearance == Appearance::dark);
        QImage image(card->size(), QImage::Format_ARGB32);
        image.fill(background);
        card->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QColor tint = Palette::accent(appearance);
        tint.setAlphaF(0.1F);
        // The probe sits 6 pixels above the bottom edge, inside the card's 16 pixel padding, where
        // no text can cover the fill. The tolerance of 2 leaves room for rounding in the blend.
        return pixelNear(image, image.width() / 2, image.height() - 6, over(tint, background), 2);
    }

    // The line the list shows in `row`'s frame.
    std::optional<QString> lineOf(const QWidget* row) const
    {
        // A row widget is matched to its line by position: the line whose frame in the list equals
        // the widget's geometry is the one shown. An empty frame never equals a geometry, so a
        // line without a frame is skipped.
        const auto* lines = pane->findChild<TranscriptFilter*>();
        for (int i = 0; i < lines->count(); ++i) {
            if (list()->rowFrame(lines->line(i).id) == row->geometry()) {
                return lines->line(i).id;
            }
        }
        return std::nullopt;
    }

    // The line whose card carries the current line's tint, if any.
    std::optional<QString> tintedLine() const
    {
        // Looks at built rows only: a current line scrolled far out of view gives no result here,
        // just as no current line does. Paragraphs are skipped, since the tint is read from cards.
        for (QWidget* row : shownRows()) {
            if (auto* card = qobject_cast<TranscriptCard*>(row); card != nullptr && tinted(card)) {
                return lineOf(card);
            }
        }
        return std::nullopt;
    }

    // The last line the list shows.
    std::optional<QString> lastListedLine() const
    {
        // Asks the filter, not the built rows, so the answer does not depend on where the list is
        // scrolled.
        const auto* lines = pane->findChild<TranscriptFilter*>();
        return lines->count() > 0 ? std::optional<QString>(lines->line(lines->count() - 1).id) : std::nullopt;
    }

    // Lets the kit's frames run to `elapsed` of virtual time after now.
    void runFrames(Clock::Duration elapsed)
    {
        // The clock jumps by the whole span in one step, and the short rounds of event processing
        // then let the frames that came due run. To see a position in the middle of a motion, a
        // test must split the time over several calls.
        clock->advance(elapsed);
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
    }

    // Being a member of the derived fixture, the pane is destroyed before the model it points to.
    std::unique_ptr<TranscriptPane> pane;
};

// The bar is compared after every sentence with no event processing in between, so the list has to
// reach its new end while the message is being handled.
TEST_F(TranscriptPaneTest, LiveLinesKeepTheScrollBarAtTheEndOnlyWhileFollowing)
{
    run(TranslationMode::microphone);
    make();
    for (int i = 2; i < 30; ++i) {
        hear(i);
        EXPECT_EQ(bar()->value(), bar()->maximum()) << i;
    }
    // Without this the loop above would prove nothing: with an empty scroll range, value and
    // maximum are both 0.
    EXPECT_GT(bar()->maximum(), 0);
    // Only the rows near the viewport are built.
    EXPECT_LT(shownRows().size(), 15);

    // The wheel ends following and may move the bar too, so the bar is then put at a known 100.
    // Two more sentences lengthen the list, and the view has to stay where it is.
    wheelOver(list()->viewport(), QPoint(40, 40));
    EXPECT_FALSE(following());
    bar()->setValue(100);
    hear(30);
    hear(31);
    EXPECT_EQ(bar()->value(), 100);
}

struct WheelCase
{
    // Becomes the suffix of the test's name, so it must be unique among the cases and hold only
    // characters that GoogleTest allows there.
    const char* name;
    const char* where; // "rows", "header", "otherWindow", "press"
    bool stillFollowing;
};

class WheelIntent : public TranscriptPaneTest, public ::testing::WithParamInterface<WheelCase>
{
};

// Two cases scroll or press inside the list and end following; the other two turn the wheel
// elsewhere and leave it on. What counts is the widget that receives the event.
TEST_P(WheelIntent, OnlyTheUsersOwnScrollingInsideTheTranscriptStopsFollowing)
{
    const WheelCase& c = GetParam();
    run(TranslationMode::microphone);
    make();
    const std::string where = c.where;
    // Declared outside the branches so that the second window is still alive when the state is
    // checked. It has no parent, which makes it a window of its own, and it stays hidden in the
    // other cases.
    QWidget other;
    if (where == "rows") {
        wheelOver(shownRows().first(), QPoint(20, 10));
    } else if (where == "header") {
        // The content picker stands in the header: inside the pane, but outside the list.
        wheelOver(pane->findChild<QWidget*>(QStringLiteral("transcript-content")), QPoint(10, 10));
    } else if (where == "otherWindow") {
        // The window covers the same screen area as the pane and the wheel turns above the middle
        // of the list, so a pane that judged by position alone would wrongly stop following.
        other.setGeometry(pane->geometry());
        other.show();
        wheelOver(&other, list()->geometry().center());
    } else {
        // A plain press in the viewport scrolls nothing, yet it is enough to stop following, as
        // when a user starts to select text.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
    }
    EXPECT_EQ(following(), c.stillFollowing);
}

INSTANTIATE_TEST_SUITE_P(Places, WheelIntent,
                         ::testing::Values(WheelCase{"overRows", "rows", false},
                                           WheelCase{"pressInside", "press", false},
                                           WheelCase{"overHeader", "header", true},
                                           WheelCase{"overAnotherWindow", "otherWindow", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranscriptPaneTest, ScrollingKeysStopFollowingAndAModeChangeResumes)
{
    // The sentences are heard before the pane exists, so this also covers a pane built over a list
    // that is already long.
    run(TranslationMode::microphone);
    for (int i = 2; i < 20; ++i) {
        hear(i);
    }
    make();
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_PageUp);
    EXPECT_FALSE(following());
    EXPECT_LT(bar()->value(), bar()->maximum());

    // The new mode turns following on again and brings the bar to the end within the same call; no
    // frames are run before the check.
    setMode(TranslationMode::conversation);
    EXPECT_TRUE(following());
    EXPECT_EQ(bar()->value(), bar()->maximum());
}

TEST_F(TranscriptPaneTest, TheFollowButtonTogglesAndShowsItsState)
{
    run(TranslationMode::microphone);
    make();
    auto* follow = shown<QToolButton>(*pane, QStringLiteral("transcript-follow"));
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->text(), QStringLiteral("Follow"));
    // The compact form, used in the next test, drops the text and keeps the icon.
    EXPECT_EQ(follow->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_TRUE(follow->isChecked());
    QTest::mouseClick(follow, Qt::LeftButton);
    EXPECT_FALSE(following());
    EXPECT_FALSE(follow->isChecked());
    QTest::mouseClick(follow, Qt::LeftButton);
    EXPECT_TRUE(following());
}

// While following: the filled symbol and the text in the accent on a 7.5 % accent fill; otherwise
// the outlined symbol in the secondary ink on nothing; in either scheme, the scheme's colours.
TEST_F(TranscriptPaneTest, TheFollowButtonTakesThePalettesColoursOfItsStateAndScheme)
{
    run(TranslationMode::microphone);
    // The compact button has no text, so the accent pixels counted below can only come from its
    // symbol.
    make(false, true);
    auto* follow = shown<PlainToolButton>(*pane, QStringLiteral("transcript-follow"));
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->toolButtonStyle(), Qt::ToolButtonIconOnly);
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        source->setColorScheme(appearance == Appearance::dark ? AppearanceSource::ColorScheme::dark
                                                              : AppearanceSource::ColorScheme::light);
        // Each scheme has to start in the following state; the second click at the end of the loop
        // restores it for the next round.
        ASSERT_TRUE(following());
        EXPECT_EQ(follow->symbol(), QStringLiteral("arrow.down.circle.fill"));
        // Drawn on the page: the faint accent fill above the symbol, the symbol in the accent.
        const QColor page = Palette::pageBackground(appearance);
        // Renders the button alone onto the page colour, leaving out the window background, so an
        // absent fill shows as the bare page. It is called once per state and draws whatever the
        // button shows at that moment.
        const auto drawn = [follow, &page] {
            QImage image(follow->size(), QImage::Format_RGB32);
            image.fill(page);
            follow->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        QColor fill = Palette::accent(appearance);
        fill.setAlphaF(0.075F);
        const QImage followingImage = drawn();
        // The top pixel row at half width is inside the fill but above the symbol, so it shows the
        // fill alone. The symbol is then checked by counting pixels, as its exact shape is not
        // fixed here.
        EXPECT_TRUE(pixelNear(followingImage, follow->width() / 2, 1, over(fill, page), 1));
        EXPECT_GE(pixelsNear(followingImage, over(Palette::accent(appearance), over(fill, page)), 12), 20);

        QTest::mouseClick(follow, Qt::LeftButton);
        EXPECT_EQ(follow->symbol(), QStringLiteral("arrow.down.circle"));
        // No fill, the symbol in the secondary ink.
        const QImage idleImage = drawn();
        // The tolerance is 0: without a fill the pixel must be exactly the page colour.
        EXPECT_TRUE(pixelNear(idleImage, follow->width() / 2, 1, page, 0));
        // The outline is thin: its few fully covered pixels carry the ink.
        EXPECT_GE(pixelsNear(idleImage, over(Palette::secondary(appearance), page), 12), 1);
        // Makes sure the accent is gone, not merely joined by the secondary ink.
        EXPECT_EQ(pixelsNear(idleImage, over(Palette::accent(appearance), page), 12), 0);
        QTest::mouseClick(follow, Qt::LeftButton);
    }
}

// The floating form has no header; its round button shows only while the pane does not follow.
TEST_F(TranscriptPaneTest, TheRoundFollowButtonShowsWhileNotFollowingAndResumesOverTheList)
{
    run(TranslationMode::microphone);
    for (int i = 2; i < 20; ++i) {
        hear(i);
    }
    make(true);
    EXPECT_EQ(pane->findChild<QWidget*>(QStringLiteral("transcript-follow")), nullptr);
    auto* round = pane->findChild<PlainToolButton*>(QStringLiteral("transcript-follow-round"));
    ASSERT_NE(round, nullptr);
    // Visibility is asked relative to the pane, so it tells what the pane decided for the button,
    // whatever the state of the window.
    EXPECT_FALSE(round->isVisibleTo(pane.get()));

    wheelOver(list()->viewport(), QPoint(40, 40));
    EXPECT_FALSE(following());
    ASSERT_TRUE(round->isVisibleTo(pane.get()));
    EXPECT_EQ(round->size(), QSize(28, 28));
    // The button floats over the list and takes no room beside it. This is why a click on it falls
    // within the transcript's area.
    EXPECT_TRUE(list()->geometry().contains(round->geometry()));
    source->setColorScheme(AppearanceSource::ColorScheme::dark);
    screenshotsInLightAndDark(*pane, *source, QStringLiteral("transcript-pane-floating"), &KitFixture::pageBackground);
    // Moves the view to the start, so that the click below has a visible distance to cover back to
    // the end.
    bar()->setValue(0);

    // The press lands inside the transcript first (following stops), then the button resumes it.
    QTest::mouseClick(round, Qt::LeftButton);
    EXPECT_TRUE(following());
    EXPECT_FALSE(round->isVisibleTo(pane.get()));
    EXPECT_EQ(bar()->value(), bar()->maximum());
}

// Line i covers the milliseconds from i * 2000 up to i * 2000 + 2000 without gaps, so a position
// picks out one line: 60.5 s is 60500 ms and falls in line-30, 40.5 s in line-20. A test that
// needs other lines replaces the whole list.
class MediaTranscript : public TranscriptPaneTest
{
protected:
    // 40 lines of a film, two seconds each, and one very long line at index 20.
    void SetUp() override
    {
        setMode(TranslationMode::media);
        QList<TranslationLine> lines;
        for (int i = 0; i < 40; ++i) {
            QString text;
            if (i == 20) {
                // 150 words wrap to a row taller than the viewport of a low pane, which the test
                // on tall lines depends on.
                for (int w = 0; w < 150; ++w) {
                    text += QStringLiteral("long ");
                }
            }
            lines.append(numbered(i, i * 2000, i * 2000 + 2000, text));
        }
        TranslationSessionHost(model.get()).setLines(lines);
    }

    // Takes seconds, unlike the lines' milliseconds: 4.0 is the start of the line that begins at
    // 4000.
    void at(double seconds) { TranslationSessionHost(model.get()).setPosition(seconds); }
};

TEST_F(MediaTranscript, TheCurrentLineHoldsItsStartButNotItsEnd)
{
    make();
    // 4000 ms is both the end of line-1 and the start of line-2, and the later line wins. At
    // 3999.9 ms line-1 still holds, so the position must not be rounded up. 1000 s lies past the
    // last end at 80 s, where no line is current.
    at(4.0);
    EXPECT_EQ(tintedLine(), QStringLiteral("line-2"));
    at(3.9999);
    EXPECT_EQ(tintedLine(), QStringLiteral("line-1"));
    at(1000);
    EXPECT_EQ(tintedLine(), std::nullopt);
}

// With only translations shown, a line without one is no current line: the pane's current line is the
// last shown line that holds the position, while the caption's line is the later one without text.
TEST_F(MediaTranscript, TheCurrentLineIsTheLastShownLineHoldingThePosition)
{
    // The second line lies within the first, so at 2000 ms both hold the position. Clearing its
    // translation takes it out of the pane while the presentation still knows it.
    QList<TranslationLine> lines{numbered(0, 0, 4000), numbered(1, 1000, 3000)};
    lines[1].translated.clear();
    TranslationSessionHost(model.get()).setLines(lines);
    model->presentation()->setDisplaySettings({.layout = Layout::subtitles, .content = Content::translation},
                                              TranslationMode::media);
    make();
    at(2.0);
    ASSERT_TRUE(model->presentation()->currentLine().has_value());
    EXPECT_EQ(model->presentation()->currentLine()->id, QStringLiteral("line-1"));
    EXPECT_EQ(tintedLine(), QStringLiteral("line-0"));
    EXPECT_EQ(list()->count(), 1);
    // With originals allowed again, line-1 returns to the list and, as the later of the two
    // holding the position, takes the tint from line-0 without a new position being set.
    model->presentation()->setDisplaySettings({.layout = Layout::subtitles, .content = Content::bilingual},
                                              TranslationMode::media);
    EXPECT_EQ(list()->count(), 2);
    EXPECT_EQ(tintedLine(), QStringLiteral("line-1"));
}

TEST_F(MediaTranscript, ALineTallerThanTheViewportThatShowsInPartDoesNotScroll)
{
    make(false, false, {480, 200});
    // The frame is known although the row is far below the viewport and need not be built. It is
    // measured from the viewport's top, so it shifts with the bar.
    const QRect tall = *list()->rowFrame(QStringLiteral("line-20"));
    ASSERT_GT(tall.height(), list()->viewport()->height());
    // Adding the row's top to the bar's value would align the row with the viewport; 10 more hides
    // its first 10 pixels. The row then fills the viewport but cannot be fully visible, so
    // centring it would move text the user is already reading.
    bar()->setValue(bar()->value() + tall.top() + 10);
    const int value = bar()->value();
    at(40.5);
    // A scroll takes a quarter of a second, so after a full second one that was started by mistake
    // would show in the bar.
    runFrames(1s);
    EXPECT_EQ(bar()->value(), value);
}

TEST_F(MediaTranscript, AFullyVisibleCurrentLineDoesNotScroll)
{
    at(0.5);
    make(false, false, {480, 640});
    // An offset of 10 is neither the start nor a centred position, so a scroll of either kind
    // would change it.
    bar()->setValue(10);
    const QRect next = *list()->rowFrame(QStringLiteral("line-1"));
    // The test means something only if the next line is already wholly in view before it becomes
    // current.
    ASSERT_GE(next.top(), 0);
    ASSERT_LE(next.bottom(), list()->viewport()->height());
    at(2.5);
    runFrames(1s);
    EXPECT_EQ(tintedLine(), QStringLiteral("line-1"));
    EXPECT_EQ(bar()->value(), 10);
}

// The bar moves on the kit's frames, 60 a second from the start of the motion, so no frame falls on
// 0.125 s itself; the eased curve is symmetric about its middle, so the frames just before and just
// after it lie as far short of the midpoint as past it.
TEST_F(MediaTranscript, ALineOutOfViewIsCentredInAQuarterSecondHalfwayAtHalfOfIt)
{
    at(0.5);
    make();
    const int from = bar()->value();
    const QRect row = *list()->rowFrame(QStringLiteral("line-30"));
    // Row frames are relative to the viewport, so the bar has to travel by the distance between
    // the row's centre and the viewport's. The two assertions below keep the way long enough to
    // measure and the target clear of the range's end, where it would be cut short.
    const int to = from + row.center().y() - list()->viewport()->height() / 2;
    ASSERT_GT(to, from + 1000);
    ASSERT_LT(to, bar()->maximum());
    at(60.5);
    // A new position only starts the motion; the bar first moves on a later frame.
    EXPECT_EQ(bar()->value(), from);

    // Eased in: the first frame has hardly moved.
    runFrames(20ms);
    EXPECT_GT(bar()->value(), from);
    EXPECT_LT(bar()->value() - from, (to - from) / 40);
    // This brings the time to 125 ms, with the last frame at about 116.7 ms. The next 10 ms pass
    // the frame at about 133.3 ms. Both are some 8.3 ms from the middle, so their positions add up
    // to from + to, give or take a pixel of rounding.
    runFrames(105ms);
    const int before = bar()->value();
    runFrames(10ms);
    const int after = bar()->value();
    EXPECT_LT(before, (from + to) / 2);
    EXPECT_GT(after, (from + to) / 2);
    EXPECT_NEAR(before + after, from + to, 1);

    // 20 + 105 + 10 + 115 ms make up the full 250, at which the bar must stand exactly on its
    // target.
    runFrames(115ms);
    EXPECT_EQ(bar()->value(), to);
    EXPECT_NEAR(list()->rowFrame(QStringLiteral("line-30"))->center().y(), list()->viewport()->height() / 2, 1);
}

TEST_F(MediaTranscript, ALineOutOfViewIsCentredAtOnceUnderReduceMotionAndOnFirstDisplay)
{
    source->setReduceMotion(true);
    make();
    // Read before the jump, to prove afterwards that the line really was below the viewport and
    // had to be brought in.
    const QRect row = *list()->rowFrame(QStringLiteral("line-30"));
    at(60.5);
    // No frames are run in this test, so an animated scroll would still be at its beginning here.
    EXPECT_NEAR(list()->rowFrame(QStringLiteral("line-30"))->center().y(), list()->viewport()->height() / 2, 1);
    EXPECT_GT(row.top(), list()->viewport()->height());

    // With motion allowed again, the position moves on to line-35 and a new pane is built. It has
    // to open with that line centred, because a first display has nothing to scroll from.
    source->setReduceMotion(false);
    at(70.5);
    make();
    EXPECT_NEAR(list()->rowFrame(QStringLiteral("line-35"))->center().y(), list()->viewport()->height() / 2, 1);
}

TEST_F(MediaTranscript, TheCurrentCardHasTheAccentTint)
{
    at(0.5);
    make();
    screenshotsInLightAndDark(*pane, *source, QStringLiteral("transcript-pane-media"), &KitFixture::pageBackground);
    // The loop compares tint and line for every built card, but would also pass if the current
    // card were not among them; the flag rules that out.
    bool found = false;
    for (QWidget* row : shownRows()) {
        auto* card = qobject_cast<TranscriptCard*>(row);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(tinted(card), lineOf(card) == QStringLiteral("line-0"));
        found = found || tinted(card);
    }
    EXPECT_TRUE(found);
}

TEST_F(TranscriptPaneTest, ConversationCardsShowTheirTagsAndTextsAtTheCardsPadding)
{
    run(TranslationMode::conversation);
    // The texts are decoded as UTF-8 because they include Hebrew, Arabic and Chinese; the cards
    // thus mix right-to-left and left-to-right text in both places.
    const auto line = [](const char* id, const char* original, const char* translated, const char* language) {
        return TranslationLine{.id = QString::fromLatin1(id),
                               .start = 0,
                               .end = 1000,
                               .original = QString::fromUtf8(original),
                               .translated = QString::fromUtf8(translated),
                               .language = QString::fromLatin1(language),
                               .final = true};
    };
    TranslationSessionHost(model.get())
        .setLines({line("a", "שלום עולם, מה שלומך היום?", "Hello world, how are you today?", "iw"),
                   line("b", "Hello, how are you?", "مرحبا، كيف حالك؟", "en"),
                   line("c", "你好，世界", "Hello, world", "zh")});
    // High enough for the three cards to be built together, which the count below relies on.
    make(false, false, {480, 560});
    bar()->setValue(0);
    screenshotsInLightAndDark(*pane, *source, QStringLiteral("transcript-pane-conversation"),
                              &KitFixture::pageBackground);
    const QList<QWidget*> rows = shownRows();
    ASSERT_EQ(rows.size(), 3);
    for (QWidget* row : rows) {
        auto* card = qobject_cast<TranscriptCard*>(row);
        ASSERT_NE(card, nullptr);
        // The list gives each card the height it measured; the card's own layout needs just that.
        EXPECT_EQ(card->height(), card->layout()->totalHeightForWidth(card->width()))
            << lineOf(card).value_or(QString()).toStdString();
        auto* tag = card->findChild<KitLabel*>(QStringLiteral("transcript-card-language"));
        ASSERT_TRUE(tag && tag->isVisibleTo(card));
        EXPECT_EQ(tag->geometry().top(), 16) << lineOf(card).value_or(QString()).toStdString();
        auto* translation = card->findChild<NaturalTranscriptText*>(QStringLiteral("transcript-card-translation"));
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1: in a card 100
        // high, a translation whose bottom is 83 leaves 100 - 83 - 1 = 16.
        EXPECT_EQ(card->height() - translation->geometry().bottom() - 1, 16)
            << lineOf(card).value_or(QString()).toStdString();
    }
}

TEST_F(TranscriptPaneTest, LinesWithoutTheChosenTextShowTheSpinnerWhileActiveElseTheText)
{
    run(TranslationMode::microphone);
    model->presentation()->setDisplaySettings({.layout = Layout::subtitles, .content = Content::translation},
                                              TranslationMode::microphone);
    // The single line has an original but no translation, so under translation-only content the
    // filter leaves nothing to list. The pane is therefore empty although the session has a line.
    TranslationSessionHost(model.get())
        .setLines({TranslationLine{.id = QStringLiteral("a"),
                                   .start = 0,
                                   .end = 10,
                                   .original = QStringLiteral("Hallo"),
                                   .translated = {},
                                   .language = {},
                                   .final = true}});
    make();
    EXPECT_NE(shown(*pane, QStringLiteral("transcript-spinner")), nullptr);
    EXPECT_EQ(shown(*pane, QStringLiteral("transcript-empty")), nullptr);
    EXPECT_EQ(shown(*pane, QStringLiteral("transcript-list")), nullptr);
    screenshotsInLightAndDark(*pane, *source, QStringLiteral("transcript-pane-empty"), &KitFixture::pageBackground);

    model->stop(false);
    // Stopping is not complete when stop() returns, so the test waits for the session to become
    // inactive; until then the spinner would be right.
    ASSERT_TRUE(serveUntil([this] { return !model->isActive(); }));
    auto* text = shown<KitLabel>(*pane, QStringLiteral("transcript-empty"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Your subtitles will appear here."));
    EXPECT_EQ(shown(*pane, QStringLiteral("transcript-spinner")), nullptr);
}

// Results reach the rows through the content filter: a sentence shows once it has text under the
// content, each result measures at most its own row, and another content shows the other lines.
TEST_F(TranscriptPaneTest, ResultsReachTheRowsThroughTheContentFilter)
{
    run(TranslationMode::microphone);
    model->presentation()->setDisplaySettings({.layout = Layout::subtitles, .content = Content::translation},
                                              TranslationMode::microphone);
    make();
    // The session has heard one sentence already; these follow it.
    ASSERT_EQ(list()->count(), 1);
    // Delivers one state of a sentence. Numbers start at 100 to keep clear of the sentence already
    // heard; the line's id joins the session and the number, as in "s:119" for i = 19. Delivering
    // the same number again updates that sentence.
    const auto deliver = [this](int i, const QString& translated, bool final) {
        const int sentence = 100 + i;
        TranslationSessionHost(model.get())
            .handleRealtimeMessage(sentenceResult(sentence, sentence * 1000, sentence * 1000 + 900,
                                                  QStringLiteral("Sentence %1").arg(sentence), translated, final),
                                   model->generation(), QStringLiteral("s"), 0);
    };
    for (int i = 0; i < 20; ++i) {
        // The count is taken before both deliveries, so the hidden partial result and the final
        // one together may measure one row at most. Measuring the whole list again for each result
        // would fail from the second row on.
        const quint64 before = list()->measurements();
        deliver(i, {}, false);
        ASSERT_EQ(list()->count(), i + 1) << "a sentence without its translation stays out";
        deliver(i, QStringLiteral("Satz %1").arg(i), true);
        ASSERT_EQ(list()->count(), i + 2);
        EXPECT_LE(list()->measurements() - before, 1u) << i;
        EXPECT_EQ(bar()->value(), bar()->maximum()) << i;
    }
    EXPECT_EQ(lastListedLine(), QStringLiteral("s:119"));
    // Sentence 120 stays without a translation: the list keeps its 21 rows until the original
    // content is chosen, and then has 22.
    deliver(20, {}, false);
    EXPECT_EQ(list()->count(), 21);
    EXPECT_EQ(lastListedLine(), QStringLiteral("s:119"));

    model->presentation()->setDisplaySettings({.layout = Layout::subtitles, .content = Content::original},
                                              TranslationMode::microphone);
    EXPECT_EQ(list()->count(), 22);
    EXPECT_EQ(lastListedLine(), QStringLiteral("s:120"));
    EXPECT_TRUE(list()->rowFrame(QStringLiteral("s:120")).has_value());
}

TEST_F(TranscriptPaneTest, OriginalContentInTextLayoutIsTheDocumentViewForTheCurrentModeOnly)
{
    run(TranslationMode::microphone);
    model->presentation()->setDisplaySettings({.layout = Layout::text, .content = Content::bilingual},
                                              TranslationMode::microphone);
    make();
    EXPECT_EQ(shown(*pane, QStringLiteral("transcript-document-title")), nullptr);
    auto* picker = shown<MacSegmentedPicker>(*pane, QStringLiteral("transcript-content"));
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(segmentsOf(*picker).size(), 3u);
    EXPECT_EQ(segmentsOf(*picker)[1]->text(), QStringLiteral("Original"));
    // The click must reach the stored settings, not just the picker: the content changes, the
    // layout stays as it was, and the conversation mode keeps its own content.
    QTest::mouseClick(segmentsOf(*picker)[1], Qt::LeftButton);
    EXPECT_EQ(model->presentation()->currentDisplaySettings().content, Content::original);
    EXPECT_EQ(model->presentation()->currentDisplaySettings().layout, Layout::text);
    EXPECT_EQ(picker->selection().toInt(), int(Content::original));
    auto* title = shown<KitLabel>(*pane, QStringLiteral("transcript-document-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Original"));
    EXPECT_EQ(list()->rows(), TranscriptList::Rows::originals);
    EXPECT_EQ(model->presentation()->displaySettings(TranslationMode::conversation).content, Content::bilingual);
    // The picker's selection moves over.
    runFrames(1s);
    screenshotsInLightAndDark(*pane, *source, QStringLiteral("transcript-pane-document"), &KitFixture::pageBackground);
}

TEST_F(TranscriptPaneTest, TheExportMenuIsOnlyForAnOpenRecordWithLines)
{
    run(TranslationMode::microphone);
    make();
    EXPECT_EQ(shown(*pane, QStringLiteral("transcript-export")), nullptr);
    screenshotsInLightAndDark(*pane, *source, QStringLiteral("transcript-pane-live"), &KitFixture::pageBackground);
}

// Stands apart from the fixtures because it needs its own file panels and history. The services it
// does not use are left empty.
TEST(TranscriptPaneExport, TextAsksThePanelsToSaveTheProposedName)
{
    KitEnvironment environment(std::make_shared<FixedAppearanceSource>(), std::make_shared<VirtualClock>());
    // The kit's environment is installed before the pane is built, so its widgets find their
    // appearance and clock.
    environment.install();
    const auto panels = std::make_shared<ScriptedFilePanels>();
    const auto history = std::make_shared<ScriptedTranslationHistory>();
    QTemporaryDir home;
    TranslationModel model(TranslationModel::Services{.clock = std::make_shared<VirtualClock>(),
                                                      .telemetry = {},
                                                      .player = {},
                                                      .preferences = {},
                                                      .history = history,
                                                      .historyFolder = home.path(),
                                                      .liveFlow = {},
                                                      .mediaFlow = {},
                                                      .filePanels = panels});
    // An open record without lines still shows the menu button, but disabled; a live session, as
    // in the test before, does not show it.
    TranslationRecord empty;
    model.openRecord(empty);
    TranscriptPane pane(&model, false, false);
    pane.show();
    auto* button = pane.findChild<QToolButton*>(QStringLiteral("transcript-export"));
    ASSERT_TRUE(button && button->isVisibleTo(&pane));
    EXPECT_FALSE(button->isEnabled());

    TranslationRecord record;
    record.lines = {numbered(1, 0, 1000)};
    // The pane stays the same while the record changes, so the button found earlier has to become
    // enabled by itself.
    model.openRecord(record);
    ASSERT_TRUE(button->isEnabled());
    const QList<QAction*> items = button->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Subtitles (.srt)"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Text (.txt)"));
    // Triggering the action stands for choosing it in the menu, with no popup to open. The
    // scripted panels keep the request, from which the proposed name is read.
    items[1]->trigger();
    ASSERT_EQ(panels->shown.size(), 1);
    ASSERT_TRUE(panels->shown[0].save.has_value());
    EXPECT_EQ(panels->shown[0].save->proposedName, QStringLiteral("Quibrel.txt"));
}

TEST_F(TranscriptPaneTest, ShowsMarkupAsText)
{
    run(TranslationMode::microphone);
    hear(2, QStringLiteral("<b>x</b>"));
    make();
    // A text copied whole, as a user selects and copies it, is the markup as typed.
    bool found = false;
    for (QWidget* row : shownRows()) {
        for (auto* text : row->findChildren<NaturalTranscriptText*>()) {
            // Cleared before each copy, so that a text left from an earlier widget cannot pass for
            // this one's.
            QGuiApplication::clipboard()->clear();
            QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
            found = found || QGuiApplication::clipboard()->text() == QStringLiteral("<b>x</b>");
        }
    }
    // Had the text been taken as rich text, the tags would be gone and the copy would read just
    // "x".
    EXPECT_TRUE(found);
}

// A pane kept from one session to the next: the next session in the same mode follows its newest
// lines again, whatever the user scrolled in the one before.
TEST_F(TranscriptPaneTest, TheNextSessionInTheSameModeFollowsAgain)
{
    run(TranslationMode::microphone);
    make();
    for (int i = 2; i < 30; ++i) {
        hear(i);
    }
    wheelOver(list()->viewport(), QPoint(40, 40));
    // Leaves the bar away from the end; the next session must not inherit this position.
    bar()->setValue(100);
    ASSERT_FALSE(following());
    model->stop(false);
    ASSERT_TRUE(serveUntil([this] { return !model->isActive(); }));

    run(TranslationMode::microphone);
    EXPECT_TRUE(following());
    for (int i = 2; i < 30; ++i) {
        hear(i);
    }
    // The range has to reach past 100, or a bar still at its old place could pass for one at the
    // end.
    EXPECT_GT(bar()->maximum(), 100);
    EXPECT_EQ(bar()->value(), bar()->maximum()) << "the newest line shows";
}

// The next file in the same media pane: following again, its current line shown at once as on a
// first display.
TEST_F(MediaTranscript, TheNextFileFollowsAgain)
{
    make();
    wheelOver(list()->viewport(), QPoint(40, 40));
    ASSERT_FALSE(following());
    at(60.5);
    EXPECT_EQ(bar()->value(), 0) << "not following: the first file stays where the user left it";

    // Opening another file resets the state left by the wheel, before the new lines arrive.
    openFile();
    EXPECT_TRUE(following());
    QList<TranslationLine> lines;
    for (int i = 0; i < 40; ++i) {
        lines.append(numbered(i, i * 2000, i * 2000 + 2000));
    }
    TranslationSessionHost(model.get()).setLines(lines);
    at(60.5);
    // Runs well past the length of a scroll, so the checks below see the final position. They ask
    // for line-30 to be wholly in view, not for an exact centre.
    runFrames(1s);
    const std::optional<QRect> current = list()->rowFrame(QStringLiteral("line-30"));
    ASSERT_TRUE(current.has_value());
    EXPECT_GE(current->top(), 0);
    EXPECT_LE(current->bottom(), list()->viewport()->height());
}

} // namespace
