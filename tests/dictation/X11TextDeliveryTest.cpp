/*
 * Runs text delivery on a live X11 session: it finds the focused field of another program, pastes
 * into it and checks what arrived. The delivery tests get a destination from destinationIn, hand
 * it to deliver, then compare the result with the field's real content. The fixture keeps the
 * clipboard and the lease that the delivery uses, so a test can also look at the change count or
 * at whether the lease still holds something. The accessibility tree follows focus and text
 * changes with a delay, which is why many steps poll before they go on.
 */
#include "dictation/TextDelivery.h"
#include "platform/linux/AtspiFocusedElementReader.h"
#include "platform/linux/QtClipboard.h"
#include "platform/linux/XTestSyntheticPaste.h"

#include "support/AwaitTask.h"
#include "support/LogCapture.h"
#include "support/TextFieldFixture.h"
#include "support/VirtualClock.h"
#include "support/VirtualTimeRunner.h"
#include "support/XTestKeyboard.h"

#include <QBuffer>
#include <QImage>
#include <QUuid>

#include <X11/keysym.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Selection = FocusedElementReader::Selection;

QByteArray x11TextDeliveryTestPngImage()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    image.setPixel(1, 1, qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray x11TextDeliveryTestFormatOf(const std::optional<QList<QPair<QString, QByteArray>>>& formats,
                                       const QString& type)
{
    for (const auto& [name, data] : formats.value_or(QList<QPair<QString, QByteArray>>())) {
        if (name == type) {
            return data;
        }
    }
    // No clipboard answer, no such type and empty data all end up as an empty array here.
    return {};
}

double secondsSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Text delivery against the real session: the text-fields program as the other application, read
// through the accessibility bus, pasted into with XTest, over the real clipboard and clock (the X
// server and the other program have to react in real time).
class X11TextDeliveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !fields.start()) {
            GTEST_SKIP() << "needs the test session's X11 display";
        }
        // Asked before each test, so a test that ended with the session's switch off does not
        // spoil the next one.
        ASSERT_TRUE(awaitTask(delivery.promptForTrust())) << "the accessibility switch did not turn on";
    }

    // Focuses the field with the text and the selection, and waits until the accessibility tree
    // shows it so.
    std::optional<TextDestination> destinationIn(const QString& field, const QString& text, int start, int length = 0)
    {
        if (!fields.focus(field) || !fields.set(field, text, start, length)) {
            return std::nullopt;
        }
        std::optional<TextDestination> destination;
        QElapsedTimer waited;
        waited.start();
        while (!waited.hasExpired(5000)) {
            destination = awaitTask(delivery.currentDestination());
            // The tree may still show the previous field or caret, so only an exact match of start
            // and length ends the loop early.
            if (destination && destination->selection == Selection{start, length}) {
                break;
            }
            // Events are still handled during this pause, which a plain sleep would prevent.
            QTest::qWait(50);
        }
        // After five seconds without a match this is the last reading: it may be empty or carry
        // another selection. Callers check that there is a value, and tests about offsets compare
        // the selection again.
        return destination;
    }

    TextFieldFixture fields;
    std::shared_ptr<Clock> clock = Clock::system();
    std::shared_ptr<QtClipboard> clipboard = std::make_shared<QtClipboard>();
    std::shared_ptr<PasteboardLease> lease = std::make_shared<PasteboardLease>(clipboard, clock);
    // Uses lease and clock, so it has to stay declared after them. Tests reach the same lease
    // through the fixture.
    TextDelivery delivery{std::make_shared<AtspiFocusedElementReader>(), std::make_shared<XTestSyntheticPaste>(), lease,
                          clock};
};

TEST_F(X11TextDeliveryTest, TheCaretInAPlainFieldIsTheDestination)
{
    const auto destination = destinationIn(QStringLiteral("plain"), QStringLiteral("Hello world"), 5);
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->application.pid, fields.pid());
    // A caret is a selection of length 0 at its offset, with an empty selected text.
    EXPECT_EQ(destination->selection, (Selection{5, 0}));
    EXPECT_EQ(destination->selectedText, QString());
}

TEST_F(X11TextDeliveryTest, OffsetsCountUtf16UnitsPastEmojiAndCombiningMarks)
{
    // "e" + combining acute, a waving hand with a skin tone (two surrogate pairs), then "ab".
    const QString text = QStringLiteral("e\u0301 \U0001F44B\U0001F3FD ab");
    // QString counts UTF-16 units: e, the accent and a space take 0 to 2, the two emoji code
    // points take two units each, 3 to 6, and the second space is 7. So start is 8, where counting
    // code points would give 6.
    const int start = text.indexOf(QLatin1Char('a'));
    const auto destination = destinationIn(QStringLiteral("plain"), text, start, 2);
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->selection, (Selection{start, 2}));
    EXPECT_EQ(destination->selectedText, QStringLiteral("ab"));
}

TEST_F(X11TextDeliveryTest, PastingAtTheCaretInsertsAndGivesTheClipboardBack)
{
    const QString userText = QStringLiteral("the user's own text");
    const QByteArray png = x11TextDeliveryTestPngImage();
    ASSERT_TRUE(fields.copy(userText, png));
    const auto destination = destinationIn(QStringLiteral("plain"), QStringLiteral("Hello world"), 5);
    ASSERT_TRUE(destination);

    EXPECT_EQ(awaitTask(delivery.deliver(QStringLiteral("X"), destination)), DeliveryResult::inserted);
    // The caret stood at offset 5, between "Hello" and the space, so the X lands there and nothing
    // is replaced.
    EXPECT_EQ(fields.value(QStringLiteral("plain")), QStringLiteral("HelloX world"));

    // A second after the paste the user's text and image are back, byte for byte.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lease->isHolding(); }, 3000));
    const auto after = fields.clipboard();
    EXPECT_EQ(x11TextDeliveryTestFormatOf(after, QStringLiteral("text/plain")), userText.toUtf8());
    EXPECT_EQ(x11TextDeliveryTestFormatOf(after, QStringLiteral("image/png")), png);
}

TEST_F(X11TextDeliveryTest, AFieldThatIgnoresThePasteIsUnconfirmedAfterTheWindow)
{
    const auto destination = destinationIn(QStringLiteral("ignoring"), QStringLiteral("Hello world"), 5);
    ASSERT_TRUE(destination);
    QElapsedTimer timer;
    timer.start();

    EXPECT_EQ(awaitTask(delivery.deliver(QStringLiteral("X"), destination)), DeliveryResult::pasteUnconfirmed);
    // Only a lower bound: the delivery must keep looking for the text for at least this long
    // before it reports the paste as unconfirmed.
    EXPECT_GE(secondsSince(timer), 0.6);
    EXPECT_EQ(fields.value(QStringLiteral("ignoring")), QStringLiteral("Hello world"));
}

TEST_F(X11TextDeliveryTest, FocusMovedBeforeThePasteChangesTheTargetAndLeavesTheClipboard)
{
    ASSERT_TRUE(fields.copy(QStringLiteral("the user's own text"), QByteArray()));
    const auto destination = destinationIn(QStringLiteral("plain"), QStringLiteral("Hello world"), 5);
    ASSERT_TRUE(destination);
    ASSERT_TRUE(fields.focus(QStringLiteral("second")));
    // Waits until the delivery itself sees the move. Without this, deliver could still read the
    // old focus from the tree and paste.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !awaitTask(delivery.isCurrent(*destination)); }, 5000));
    // Read after the user's copy and the focus change, so that any later difference comes from
    // deliver.
    const quint64 changes = clipboard->changeCount();

    EXPECT_EQ(awaitTask(delivery.deliver(QStringLiteral("X"), destination)), DeliveryResult::targetChanged);
    // An equal count shows that the clipboard was never taken over, which is stricter than finding
    // the user's text there again after a restore.
    EXPECT_EQ(clipboard->changeCount(), changes);
    EXPECT_EQ(x11TextDeliveryTestFormatOf(fields.clipboard(), QStringLiteral("text/plain")),
              QByteArray("the user's own text"));
    EXPECT_EQ(fields.value(QStringLiteral("plain")), QStringLiteral("Hello world"));
    // Neither the old target nor the newly focused field may receive the text.
    EXPECT_EQ(fields.value(QStringLiteral("second")), QString());
}

TEST_F(X11TextDeliveryTest, CapsLockDoesNotDelayThePaste)
{
    XTestKeyboard keyboard;
    ASSERT_TRUE(keyboard.isOpen());
    const auto destination = destinationIn(QStringLiteral("plain"), QStringLiteral("Hello world"), 5);
    ASSERT_TRUE(destination);
    // A press and release toggles the lock, so Caps Lock is on while no key is physically down.
    keyboard.pressKeysym(XK_Caps_Lock);
    keyboard.releaseKeysym(XK_Caps_Lock);
    XTestSyntheticPaste modifiers;
    // The lock state must not count as a held modifier, or each paste would wait for a release
    // that does not come.
    EXPECT_FALSE(modifiers.modifiersHeld());
    QElapsedTimer timer;
    timer.start();

    const DeliveryResult result = awaitTask(delivery.deliver(QStringLiteral("X"), destination));
    const double took = secondsSince(timer);
    // Toggles the lock off again before the checks, since the X server keeps that state beyond
    // this test.
    keyboard.pressKeysym(XK_Caps_Lock);
    keyboard.releaseKeysym(XK_Caps_Lock);

    EXPECT_EQ(result, DeliveryResult::inserted);
    // Together with the lower bound of one second in the test with Control held, this shows that
    // the wait for modifiers was not entered.
    EXPECT_LT(took, 1.0);
    EXPECT_EQ(fields.value(QStringLiteral("plain")), QStringLiteral("HelloX world"));
}

TEST_F(X11TextDeliveryTest, ControlHeldPastTheLimitPastesNothing)
{
    XTestKeyboard keyboard;
    ASSERT_TRUE(keyboard.isOpen());
    const auto destination = destinationIn(QStringLiteral("plain"), QStringLiteral("Hello world"), 5);
    ASSERT_TRUE(destination);
    // Stays down during the whole delivery, so the wait for released modifiers has to run into its
    // limit.
    keyboard.press(KeyEventSource::Key::leftControl);
    QElapsedTimer timer;
    timer.start();

    const DeliveryResult result = awaitTask(delivery.deliver(QStringLiteral("X"), destination));
    const double took = secondsSince(timer);
    // Released before any check, because a key left down in the X server would affect whatever
    // runs next.
    keyboard.release(KeyEventSource::Key::leftControl);

    EXPECT_EQ(result, DeliveryResult::pasteUnconfirmed);
    EXPECT_GE(took, 1.0);
    // With nothing pasted, there must be no restore left pending when deliver returns.
    EXPECT_FALSE(lease->isHolding());
    EXPECT_EQ(fields.value(QStringLiteral("plain")), QStringLiteral("Hello world"));
}

TEST_F(X11TextDeliveryTest, APasswordFieldEndsTheWaitAtOnceAsASecureTarget)
{
    ASSERT_TRUE(fields.focus(QStringLiteral("password")));
    // Virtual time: the wait ends without a single poll.
    auto virtualClock = std::make_shared<VirtualClock>();
    // The shared lease still runs on the system clock. That does not matter here, because this
    // test only resolves a destination and delivers nothing.
    TextDelivery timed{std::make_shared<AtspiFocusedElementReader>(), std::make_shared<XTestSyntheticPaste>(), lease,
                       virtualClock};
    const auto application = awaitTask(timed.frontmostApplication());
    ASSERT_TRUE(application);
    ASSERT_EQ(application->pid, fields.pid());
    // The accessibility tree follows the focus a little later.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return awaitTask(timed.destinationFailure(application)).code == QStringLiteral("INPUT_SECURE_TARGET"); },
        5000));

    const Clock::Duration start = virtualClock->continuous();
    EXPECT_FALSE(runInVirtualTime(timed.resolveDestination(application), *virtualClock));
    // Equal times mean that the resolve gave up without letting any virtual time pass, so it did
    // not wait for a field to appear.
    EXPECT_EQ(virtualClock->continuous(), start);
}

TEST_F(X11TextDeliveryTest, AReadOnlyFieldIsNoDestination)
{
    // Starts from a working destination, so that its later absence is due to the read-only field
    // and not to a tree that was never ready.
    ASSERT_TRUE(destinationIn(QStringLiteral("plain"), QStringLiteral("Hello world"), 5));
    ASSERT_TRUE(fields.focus(QStringLiteral("readonly")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !awaitTask(delivery.currentDestination()); }, 5000));
    // A short gap while focus moves between fields would also satisfy the wait above. Asking again
    // after a pause shows that the absence lasts.
    QTest::qWait(200);
    EXPECT_FALSE(awaitTask(delivery.currentDestination()));
    const auto application = awaitTask(delivery.frontmostApplication());
    EXPECT_FALSE(awaitTask(delivery.resolveDestination(application)));
    EXPECT_EQ(awaitTask(delivery.destinationFailure(application)).code, QStringLiteral("INPUT_NO_TARGET"));
}

TEST_F(X11TextDeliveryTest, WithTheAccessibilitySwitchOffThePermissionIsMissing)
{
    ASSERT_TRUE(destinationIn(QStringLiteral("plain"), QStringLiteral("Hello world"), 5));
    // Switches accessibility off for the session, not just for this object, so the existing
    // delivery has to notice it on its next question.
    ASSERT_TRUE(AtspiFocusedElementReader::setAccessibilityEnabled(false));
    const auto application = awaitTask(delivery.frontmostApplication());
    EXPECT_FALSE(awaitTask(delivery.isTrusted()));
    EXPECT_FALSE(awaitTask(delivery.currentDestination()));
    EXPECT_FALSE(awaitTask(delivery.resolveDestination(application)));
    EXPECT_EQ(awaitTask(delivery.destinationFailure(application)).code,
              QStringLiteral("INPUT_ACCESSIBILITY_PERMISSION"));

    // The prompt turns the switch back on.
    EXPECT_TRUE(awaitTask(delivery.promptForTrust()));
    EXPECT_EQ(AtspiFocusedElementReader::accessibilityEnabled(), true);
}

// A desktop without libatspi: no field is found, as when the accessibility bus is off, while trust
// (the X server and the session's switch) still holds; one warning line names the library.
TEST_F(X11TextDeliveryTest, WithoutLibatspiNoFieldIsFoundAndOneWarningNamesIt)
{
    ASSERT_TRUE(destinationIn(QStringLiteral("plain"), QStringLiteral("Hello world"), 5));
    // The random part makes a name that no installed library has, and lets the check below
    // recognise this very name in the warning.
    const std::string missing =
        "libatspi-not-installed-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".so.0";
    // Starts before the reader exists, so a warning given during construction or at the first
    // lookup is caught as well.
    const LogCapture log;
    TextDelivery without{std::make_shared<AtspiFocusedElementReader>(missing), std::make_shared<XTestSyntheticPaste>(),
                         lease, clock};
    const auto application = awaitTask(without.frontmostApplication());
    ASSERT_TRUE(application);
    // The application is still identified without the library; only the lookup of a field comes
    // back empty.
    EXPECT_EQ(application->pid, fields.pid());
    EXPECT_TRUE(awaitTask(without.isTrusted()));
    EXPECT_FALSE(awaitTask(without.currentDestination()));
    EXPECT_EQ(awaitTask(without.destinationFailure(application)).code, QStringLiteral("INPUT_NO_TARGET"));
    const QStringList warnings = log.messages(QStringLiteral("app.quibrel.platform.atspi"));
    // Several questions were asked above, yet the missing library may be reported only once.
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings.front().contains(QString::fromStdString(missing))) << warnings.front().toStdString();
}

// A batch of reads describes one moment: a question asked again inside it gets the first answer,
// and once it ends the field is asked again.
TEST_F(X11TextDeliveryTest, ABatchOfReadsAsksOnceAndLaterReadsAskAgain)
{
    ASSERT_TRUE(destinationIn(QStringLiteral("plain"), QStringLiteral("before"), 6));
    // The reader is created, used and destroyed through this one runner, so all its calls happen
    // on the same thread.
    const std::shared_ptr<PlatformCallRunner> runner = PlatformCallRunner::dedicatedThread();
    std::unique_ptr<AtspiFocusedElementReader> reader;
    FocusedElementReader::ElementRef field;
    std::optional<QString> first;
    std::optional<Selection> firstCaret;
    // The lambda writes to locals by reference, so the test has to wait for it to finish before it
    // reads them.
    awaitTask(runner->run([&] {
        reader = std::make_unique<AtspiFocusedElementReader>();
        if (const auto application = reader->activeApplication()) {
            field = reader->focusedElement(*application);
        }
        reader->beginBatch();
        first = reader->value(field);
        firstCaret = reader->selection(field);
    }));
    // Stays null when no application or no focused field was found, and the comparisons below
    // would then mean nothing.
    ASSERT_TRUE(field);
    EXPECT_EQ(first, QStringLiteral("before"));
    EXPECT_EQ(firstCaret, (Selection{6, 0}));

    // Changes the field while the batch is still open. Text and caret both differ from before, 6
    // against 5, so a fresh read could not be mistaken for the first answer.
    ASSERT_TRUE(fields.set(QStringLiteral("plain"), QStringLiteral("after"), 5));
    std::optional<QString> again;
    std::optional<Selection> caret;
    awaitTask(runner->run([&] {
        again = reader->value(field);
        caret = reader->selection(field);
        // Ends the batch only after both repeated reads, which therefore still have to return the
        // old text and caret.
        reader->endBatch();
    }));
    EXPECT_EQ(again, QStringLiteral("before"));
    EXPECT_EQ(caret, (Selection{6, 0}));

    std::optional<QString> later;
    // The same element reference is used again, so the new answers come from a fresh question and
    // not from looking the field up anew.
    awaitTask(runner->run([&] {
        later = reader->value(field);
        caret = reader->selection(field);
    }));
    EXPECT_EQ(later, QStringLiteral("after"));
    EXPECT_EQ(caret, (Selection{5, 0}));
    // Destroys the reader on the thread that created it, rather than on the test's thread at the
    // end of the scope.
    awaitTask(runner->run([&] { reader.reset(); }));
}

} // namespace
