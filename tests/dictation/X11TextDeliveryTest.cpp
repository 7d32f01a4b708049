#include "dictation/TextDelivery.h"
#include "platform/linux/AtspiFocusedElementReader.h"
#include "platform/linux/QtClipboard.h"
#include "platform/linux/XTestSyntheticPaste.h"

#include "support/AwaitTask.h"
#include "support/TextFieldFixture.h"
#include "support/VirtualClock.h"
#include "support/VirtualTimeRunner.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Selection = FocusedElementReader::Selection;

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
            if (destination && destination->selection == Selection{start, length}) {
                break;
            }
            QTest::qWait(50);
        }
        return destination;
    }

    TextFieldFixture fields;
    std::shared_ptr<Clock> clock = Clock::system();
    std::shared_ptr<QtClipboard> clipboard = std::make_shared<QtClipboard>();
    std::shared_ptr<PasteboardLease> lease = std::make_shared<PasteboardLease>(clipboard, clock);
    TextDelivery delivery{std::make_shared<AtspiFocusedElementReader>(), std::make_shared<XTestSyntheticPaste>(), lease,
                          clock};
};

TEST_F(X11TextDeliveryTest, TheCaretInAPlainFieldIsTheDestination)
{
    const auto destination = destinationIn(QStringLiteral("plain"), QStringLiteral("Hello world"), 5);
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->application.pid, fields.pid());
    EXPECT_EQ(destination->selection, (Selection{5, 0}));
    EXPECT_EQ(destination->selectedText, QString());
}

TEST_F(X11TextDeliveryTest, OffsetsCountUtf16UnitsPastEmojiAndCombiningMarks)
{
    // "e" + combining acute, a waving hand with a skin tone (two surrogate pairs), then "ab".
    const QString text = QStringLiteral("e\u0301 \U0001F44B\U0001F3FD ab");
    const int start = text.indexOf(QLatin1Char('a'));
    const auto destination = destinationIn(QStringLiteral("plain"), text, start, 2);
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->selection, (Selection{start, 2}));
    EXPECT_EQ(destination->selectedText, QStringLiteral("ab"));
}

TEST_F(X11TextDeliveryTest, APasswordFieldEndsTheWaitAtOnceAsASecureTarget)
{
    ASSERT_TRUE(fields.focus(QStringLiteral("password")));
    // Virtual time: the wait ends without a single poll.
    auto virtualClock = std::make_shared<VirtualClock>();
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
    EXPECT_EQ(virtualClock->continuous(), start);
}

TEST_F(X11TextDeliveryTest, AReadOnlyFieldIsNoDestination)
{
    ASSERT_TRUE(destinationIn(QStringLiteral("plain"), QStringLiteral("Hello world"), 5));
    ASSERT_TRUE(fields.focus(QStringLiteral("readonly")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !awaitTask(delivery.currentDestination()); }, 5000));
    QTest::qWait(200);
    EXPECT_FALSE(awaitTask(delivery.currentDestination()));
    const auto application = awaitTask(delivery.frontmostApplication());
    EXPECT_FALSE(awaitTask(delivery.resolveDestination(application)));
    EXPECT_EQ(awaitTask(delivery.destinationFailure(application)).code, QStringLiteral("INPUT_NO_TARGET"));
}

TEST_F(X11TextDeliveryTest, WithTheAccessibilitySwitchOffThePermissionIsMissing)
{
    ASSERT_TRUE(destinationIn(QStringLiteral("plain"), QStringLiteral("Hello world"), 5));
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

} // namespace
