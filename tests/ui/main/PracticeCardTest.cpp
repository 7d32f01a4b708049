/*
 * Checks a card with a text editor and a dictation button against the central model, with fake
 * service replies behind it. The fixture shows the card during `SetUp()`, so each test starts with
 * a visible, idle card. Some tests set the model's text and look at the editor, others type and
 * look at the model; dictations are started and finished with the card's own button or with the
 * fixture's helpers. The border is judged by reading a pixel of the drawn card and comparing it
 * with a blend of palette colours.
 */
#include "ui/main/PracticeCard.h"
#include "support/ActionButtonLook.h"
#include "support/FindWidget.h"
#include "ui/dictation/DictationViewFixture.h"

#include "ui/dictation/LinkButton.h"
#include "ui/dictation/PlainTextField.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"

#include <QTextCursor>
#include <QVBoxLayout>

#include <memory>
#include <tuple>
#include <vector>

namespace {

// The practice card in a window of its own over the central model, signed in.
class PracticeCardTest : public DictationViewFixture
{
public:
    void SetUp() override
    {
        // The base fixture goes first because the card is built over its model.
        DictationViewFixture::SetUp();
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(28, 28, 28, 28);
        card = new PracticeCard(*model, window.get());
        column->addWidget(card);
        column->addStretch(1);
        window->resize(640, 420);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // A practice dictation whose text the service returns.
    void practise(const QString& text)
    {
        // The replies are registered before the first click, so they are ready whenever the
        // dictation asks for them: the finished job for the POST, then an empty answer for its
        // receipt.
        const InputJob done = serviceJob(QStringLiteral("succeeded"), text);
        service.on("POST", QStringLiteral("/v1/input"), jobReply(done));
        service.on("PUT", receiptPath(done), FakeService::Reply::json("{\"data\":{}}"));
        // The same button starts and finishes: the first click begins the dictation, the second
        // ends it. Listening must be reached in between, as the button is off while the dictation
        // is being prepared.
        QTest::mouseClick(find<ActionButton>(card, QStringLiteral("practiceDictation")), Qt::LeftButton);
        ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::listening; }));
        // Feeds in half a second of recording before the second click, so there is something to
        // process.
        record(0.5);
        QTest::mouseClick(find<ActionButton>(card, QStringLiteral("practiceDictation")), Qt::LeftButton);
        ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::delivered; }));
    }

    // The border's pixel at the middle of the top edge, against the colour expected there.
    static int distance(const QColor& a, const QColor& b)
    {
        // The largest difference of a single channel, so a tolerance holds for red, green and blue
        // alike. (10, 20, 30) against (12, 15, 30) gives 5. Alpha is not compared.
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    }
    // Blends a translucent colour over one taken as opaque: each channel is top × alpha + bottom ×
    // (1 − alpha). White at alpha 0.5 over black gives 0.5 in every channel. The alpha of `bottom`
    // is ignored and the result is opaque.
    static QColor over(const QColor& top, const QColor& bottom)
    {
        const qreal alpha = top.alphaF();
        return QColor::fromRgbF(top.redF() * alpha + bottom.redF() * (1 - alpha),
                                top.greenF() * alpha + bottom.greenF() * (1 - alpha),
                                top.blueF() * alpha + bottom.blueF() * (1 - alpha));
    }
    QColor topEdge() const
    {
        // Grabs the card afresh on each call, so the pixel shows the state at that moment. The
        // middle is taken from the image's width, not the widget's, because the image is larger on
        // a scaled display.
        const QImage image = card->grab().toImage();
        return image.pixelColor(image.width() / 2, 0);
    }

    // Owns the card through the parent relation. As a member of the derived class it is destroyed
    // before the base fixture's members, so the card goes before they do.
    std::unique_ptr<QWidget> window;
    PracticeCard* card = nullptr;
};

// The placeholder shows only while the text is empty: a single space hides it. Typing writes the
// model's text at once.
TEST_F(PracticeCardTest, PlaceholderFollowsTheTextAndTypingWritesIt)
{
    EXPECT_TRUE(find<KitLabel>(card, QStringLiteral("practicePlaceholder"))->isVisible());
    // The label lies over the editor and must let mouse events through to it.
    EXPECT_TRUE(
        find<KitLabel>(card, QStringLiteral("practicePlaceholder"))->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(find<PlainTextField>(card, QStringLiteral("practiceEditor"))->objectName(),
              QStringLiteral("practiceEditor"));
    EXPECT_EQ(find<PlainTextField>(card, QStringLiteral("practiceEditor"))->height(), PracticeCard::editorHeight);
    // Nothing is trimmed: a blank counts as text, and only the empty string brings the placeholder
    // back.
    model->dictation()->setPracticeText(QStringLiteral(" "));
    EXPECT_FALSE(find<KitLabel>(card, QStringLiteral("practicePlaceholder"))->isVisible());
    model->dictation()->setPracticeText(QString());
    EXPECT_TRUE(find<KitLabel>(card, QStringLiteral("practicePlaceholder"))->isVisible());

    // A click where the placeholder lies reaches the editor.
    QTest::mouseClick(find<PlainTextField>(card, QStringLiteral("practiceEditor"))->viewport(), Qt::LeftButton, {},
                      QPoint(10, 10));
    QTest::keyClicks(find<PlainTextField>(card, QStringLiteral("practiceEditor")), QStringLiteral("Hi"));
    EXPECT_EQ(model->dictation()->practiceText(), QStringLiteral("Hi"));
    EXPECT_FALSE(find<KitLabel>(card, QStringLiteral("practicePlaceholder"))->isVisible());
    // Two presses for the two letters of "Hi"; the placeholder must return through typing as well
    // as through the model.
    QTest::keyClick(find<PlainTextField>(card, QStringLiteral("practiceEditor")), Qt::Key_Backspace);
    QTest::keyClick(find<PlainTextField>(card, QStringLiteral("practiceEditor")), Qt::Key_Backspace);
    EXPECT_EQ(model->dictation()->practiceText(), QString());
    EXPECT_TRUE(find<KitLabel>(card, QStringLiteral("practicePlaceholder"))->isVisible());
}

// Text the model appends does not move the user's cursor or wipe the undo history.
TEST_F(PracticeCardTest, AppendedTextLeavesTheCursorWhereItWas)
{
    find<PlainTextField>(card, QStringLiteral("practiceEditor"))->setFocus();
    QTest::keyClicks(find<PlainTextField>(card, QStringLiteral("practiceEditor")), QStringLiteral("abcdef"));
    QTextCursor cursor = find<PlainTextField>(card, QStringLiteral("practiceEditor"))->textCursor();
    // Between "c" and "d", so that a cursor sent to the start or to the end by the update would be
    // noticed.
    cursor.setPosition(3);
    find<PlainTextField>(card, QStringLiteral("practiceEditor"))->setTextCursor(cursor);
    // The new text extends the old one. Replacing the whole content with `setPlainText()` would
    // reset both the cursor and the undo history, which the checks below rule out.
    model->dictation()->setPracticeText(QStringLiteral("abcdef Hi"));
    EXPECT_EQ(find<PlainTextField>(card, QStringLiteral("practiceEditor"))->toPlainText(), QStringLiteral("abcdef Hi"));
    EXPECT_EQ(find<PlainTextField>(card, QStringLiteral("practiceEditor"))->textCursor().position(), 3);
    EXPECT_TRUE(find<PlainTextField>(card, QStringLiteral("practiceEditor"))->document()->isUndoAvailable());
}

// A practice dictation writes into the editor; afterwards the result link replaces the hint and
// opens the last result.
TEST_F(PracticeCardTest, PractiseThenOpenTheResult)
{
    EXPECT_TRUE(find<KitLabel>(card, QStringLiteral("practiceHint"))->isVisible());
    EXPECT_FALSE(find<LinkButton>(card, QStringLiteral("practiceResultLink"))->isVisible());
    // Text already in the editor must survive the dictation. The checks look at its start and its
    // end, so they leave open what separates the typed part from the spoken one.
    model->dictation()->setPracticeText(QStringLiteral("Typed."));
    practise(QStringLiteral("Spoken."));
    EXPECT_TRUE(find<PlainTextField>(card, QStringLiteral("practiceEditor"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("Typed.")));
    EXPECT_TRUE(find<PlainTextField>(card, QStringLiteral("practiceEditor"))
                    ->toPlainText()
                    .endsWith(QStringLiteral("Spoken.")));
    EXPECT_FALSE(find<KitLabel>(card, QStringLiteral("practiceHint"))->isVisible());
    ASSERT_TRUE(find<LinkButton>(card, QStringLiteral("practiceResultLink"))->isVisible());
    QTest::mouseClick(find<LinkButton>(card, QStringLiteral("practiceResultLink")), Qt::LeftButton);
    EXPECT_TRUE(model->dictation()->showLastResult());
}

// The button through a whole dictation: "Try dictation" with the microphone, off while preparing
// and processing, "Finish" with a check mark while listening; the border is accent only then.
TEST_F(PracticeCardTest, ButtonAndBorderFollowThePhase)
{
    // One entry for each phase change, in order: phase, button text, leading symbol, enabled state
    // and border pixel. Short phases such as preparing could pass unseen between two waits, so
    // they are recorded as they happen and judged at the end.
    std::vector<std::tuple<DictationPhase, QString, QString, bool, QColor>> seen;
    // Slots on a signal run in the order they were connected. This one is connected after the card
    // was built, so it runs after any the card's constructor connected directly to the same
    // signal.
    QObject::connect(model->dictation(), &DictationSession::phaseChanged, card, [&] {
        ActionButton* button = find<ActionButton>(card, QStringLiteral("practiceDictation"));
        seen.emplace_back(model->dictation()->phase(), button->text(),
                          drawnLeadingSymbol(*button, true, {QStringLiteral("mic.fill"), QStringLiteral("checkmark")}),
                          button->isEnabled(), topEdge());
    });
    ActionButton* button = find<ActionButton>(card, QStringLiteral("practiceDictation"));
    EXPECT_EQ(button->objectName(), QStringLiteral("practiceDictation"));
    EXPECT_EQ(button->text(), QStringLiteral("Try dictation"));
    EXPECT_TRUE(drawnAs(*button, ActionButtonLook::prominent(QStringLiteral("mic.fill"))));
    EXPECT_TRUE(button->isEnabled());
    // Taken before the dictation starts, as the reference for the border once it is over.
    const QColor idleEdge = topEdge();

    const Appearance light = Appearance::light;
    const InputJob done = serviceJob(QStringLiteral("succeeded"), QStringLiteral("Hello."));
    service.on("POST", QStringLiteral("/v1/input"), jobReply(done));
    service.on("PUT", receiptPath(done), FakeService::Reply::json("{\"data\":{}}"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::listening; }));
    EXPECT_EQ(button->text(), QStringLiteral("Finish"));
    EXPECT_TRUE(drawnAs(*button, ActionButtonLook::prominent(QStringLiteral("checkmark"))));
    EXPECT_TRUE(button->isEnabled());
    // Read while the phase is known to be listening, apart from the recorded entries, so the
    // accent is also checked once the phase has settled.
    const QColor listeningEdge = topEdge();
    screenshotsInLightAndDark(*card, *source, QStringLiteral("practice-card-listening"),
                              [](bool dark) { return pageBackground(dark); });
    record(0.5);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::delivered; }));
    EXPECT_EQ(button->text(), QStringLiteral("Try dictation"));
    EXPECT_TRUE(button->isEnabled());

    // The border as drawn over the card's surface: the accent while listening, the hairline otherwise.
    const QColor surface = Palette::surface(light);
    QColor accent = Palette::accent(light);
    // The edge pixel is expected at half the colour's strength: an opaque accent becomes alpha
    // 0.5, so the pixel is half accent and half surface. The hairline below is treated the same
    // way.
    accent.setAlphaF(accent.alphaF() * 0.5);
    QColor hairline = Palette::hairline(light);
    hairline.setAlphaF(hairline.alphaF() * 0.5);
    // The loop judges just the phases it finds, so an empty record would pass it. These flags
    // prove that the two working phases really occurred.
    bool sawPreparing = false;
    bool sawProcessing = false;
    for (const auto& [phase, text, symbol, enabled, border] : seen) {
        const bool listening = phase == DictationPhase::listening;
        EXPECT_EQ(text, listening ? QStringLiteral("Finish") : QStringLiteral("Try dictation"));
        EXPECT_EQ(symbol, listening ? QStringLiteral("checkmark") : QStringLiteral("mic.fill"));
        // The button is off in these two phases only; listening must leave it on, or the dictation
        // could not be finished with it.
        const bool working = phase == DictationPhase::preparing || phase == DictationPhase::processing;
        EXPECT_EQ(enabled, !working) << int(phase);
        // Leaves room for up to 12 steps in a channel, since a drawn pixel is compared with a
        // computed blend.
        EXPECT_LE(distance(border, over(listening ? accent : hairline, surface)), 12)
            << int(phase) << ' ' << border.name().toStdString();
        sawPreparing = sawPreparing || phase == DictationPhase::preparing;
        sawProcessing = sawProcessing || phase == DictationPhase::processing;
    }
    EXPECT_TRUE(sawPreparing);
    EXPECT_TRUE(sawProcessing);

    // The probe: the accent border only while listening.
    EXPECT_LE(distance(listeningEdge, over(accent, surface)), 12) << listeningEdge.name().toStdString();
    EXPECT_LE(distance(idleEdge, over(hairline, surface)), 12) << idleEdge.name().toStdString();
    // Both values are pixels read from the card, so the tolerance is much tighter than against a
    // computed colour: after delivery the border must be back to what it was.
    EXPECT_LE(distance(topEdge(), idleEdge), 2);
}

// The phases of a failed or unconfirmed dictation offer a new one.
TEST_F(PracticeCardTest, FailedAndNeedsPasteOfferANewDictation)
{
    // With `false` as its second argument the helper ends in `needsPaste` here, which the next
    // line asserts before the button is looked at.
    dictate(QStringLiteral("Paste me by hand."), false);
    ASSERT_EQ(model->dictation()->phase(), DictationPhase::needsPaste);
    EXPECT_EQ(find<ActionButton>(card, QStringLiteral("practiceDictation"))->text(), QStringLiteral("Try dictation"));
    EXPECT_TRUE(drawnAs(*find<ActionButton>(card, QStringLiteral("practiceDictation")),
                        ActionButtonLook::prominent(QStringLiteral("mic.fill"))));
    EXPECT_TRUE(find<ActionButton>(card, QStringLiteral("practiceDictation"))->isEnabled());
    // Goes on from `needsPaste` without a reset, so the button is checked across both phases on
    // the same card.
    failWithoutMicrophone();
    ASSERT_EQ(model->dictation()->phase(), DictationPhase::failed);
    EXPECT_EQ(find<ActionButton>(card, QStringLiteral("practiceDictation"))->text(), QStringLiteral("Try dictation"));
    EXPECT_TRUE(find<ActionButton>(card, QStringLiteral("practiceDictation"))->isEnabled());
}

// Signed out the button is off whatever the phase; the editor stays editable and keeps its text.
TEST_F(PracticeCardTest, SignedOutDisablesOnlyTheButton)
{
    // Leaves the dictation in a phase in which a signed-in user's button is enabled, so the
    // disabled button below is the effect of signing out.
    dictate(QStringLiteral("Paste me by hand."), false);
    model->dictation()->setPracticeText(QStringLiteral("Kept."));
    // The running task is kept in a local variable while the loop below waits for the user to
    // disappear from the account.
    auto out = model->account()->signOut();
    ASSERT_TRUE(settle([this] { return !model->account()->userID().has_value(); }));
    EXPECT_FALSE(find<ActionButton>(card, QStringLiteral("practiceDictation"))->isEnabled());
    EXPECT_FALSE(find<PlainTextField>(card, QStringLiteral("practiceEditor"))->isReadOnly());
    EXPECT_TRUE(find<PlainTextField>(card, QStringLiteral("practiceEditor"))->isEnabled());
    EXPECT_EQ(find<PlainTextField>(card, QStringLiteral("practiceEditor"))->toPlainText(), QStringLiteral("Kept."));
    find<PlainTextField>(card, QStringLiteral("practiceEditor"))->setFocus();
    // The typed text goes after "Kept.", which gives the "Kept. More" expected in the model and
    // shows that the editor still writes to it.
    find<PlainTextField>(card, QStringLiteral("practiceEditor"))->moveCursor(QTextCursor::End);
    QTest::keyClicks(find<PlainTextField>(card, QStringLiteral("practiceEditor")), QStringLiteral(" More"));
    EXPECT_EQ(model->dictation()->practiceText(), QStringLiteral("Kept. More"));
    // Checked again because typing has changed the practice text since: that must not switch the
    // button back on.
    EXPECT_FALSE(find<ActionButton>(card, QStringLiteral("practiceDictation"))->isEnabled());
}

} // namespace
