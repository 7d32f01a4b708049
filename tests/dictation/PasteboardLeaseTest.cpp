/*
 * Drives a pasteboard lease over a fake clipboard and a virtual clock, so that its restore delay
 * of one second passes without real waiting. In the usual course copy() stands for the user,
 * write() replaces what was copied with the dictated text, and scheduleRestore() or restore()
 * brings the user's contents back. The tests look at the clipboard's contents and also at its
 * change count, which tells a clipboard left alone from one rewritten with equal contents.
 */
#include "dictation/PasteboardLease.h"

#include "support/FakeClipboard.h"
#include "support/VirtualClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using Item = Clipboard::Item;
using Format = Clipboard::Format;

// What a user had copied: an image in two formats and a text, bytes that no text coding would keep.
QList<Item> userContents()
{
    // The length is passed because the bytes contain NULs: built from the pointer alone, the array
    // would end after the first eight bytes.
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    return {Item{Format{QStringLiteral("image/png"), png},
                 Format{QStringLiteral("image/bmp"), QByteArray("BM\0\xff", 4)},
                 Format{QStringLiteral("text/plain"), QByteArray("caf\xc3\xa9")}}};
}

class PasteboardLeaseTest : public ::testing::Test
{
protected:
    // Moves the virtual time on and then runs Qt's pending events, so that work queued on the
    // event loop is done before the test looks at the clipboard.
    void advance(double seconds)
    {
        clock->advance(clockSeconds(seconds));
        QCoreApplication::processEvents();
    }

    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    // Stays below the clipboard and the clock: members are initialised in the order of their
    // declaration, and this one is built from both.
    PasteboardLease lease{clipboard, clock};
};

TEST_F(PasteboardLeaseTest, WriteThenDelayedRestoreBringsBackEveryFormatAfterTheDelay)
{
    clipboard->copy(userContents());

    ASSERT_TRUE(lease.write(QStringLiteral("dictated")));
    EXPECT_EQ(clipboard->text(), QStringLiteral("dictated"));
    lease.scheduleRestore();

    // The two steps meet the edge of the delay: at 0.999 s the dictated text must still be there,
    // at exactly 1 s the restore has run.
    advance(0.999);
    EXPECT_EQ(clipboard->text(), QStringLiteral("dictated"));
    advance(0.001);
    EXPECT_EQ(clipboard->items(), userContents());
    EXPECT_FALSE(lease.isHolding());
    EXPECT_FALSE(lease.isRestorePending());
}

TEST_F(PasteboardLeaseTest, ACopyMadeBeforeTheRestoreSurvivesIt)
{
    clipboard->copy(userContents());
    ASSERT_TRUE(lease.write(QStringLiteral("dictated")));
    lease.scheduleRestore();

    advance(0.4);
    const QList<Item> fresh{Item{Format{QStringLiteral("text/plain"), QByteArray("copied later")}}};
    clipboard->copy(fresh);
    // The time is now 2.4 s, well past the restore's due time of 1 s, so the newer copy has
    // outlived the restore and not merely come before it.
    advance(2);

    EXPECT_EQ(clipboard->items(), fresh);
    EXPECT_FALSE(lease.isHolding());
}

TEST_F(PasteboardLeaseTest, TwoPastesHalfASecondApartRestoreTheUserContentsOnceAfterTheSecond)
{
    clipboard->copy(userContents());
    ASSERT_TRUE(lease.write(QStringLiteral("first")));
    lease.scheduleRestore();
    // The first restore would be due at 1 s, the second one at 1.5 s. The steps below stop at 1.4
    // s, where nothing may have changed, and then at 1.5 s.
    advance(0.5);
    ASSERT_TRUE(lease.write(QStringLiteral("second")));
    lease.scheduleRestore();
    // Taken after the second write, so the single restore accounts for exactly one further change.
    const quint64 changesAfterSecond = clipboard->changeCount();

    // The first paste's restore would have run here.
    advance(0.9);
    EXPECT_EQ(clipboard->text(), QStringLiteral("second"));
    EXPECT_EQ(clipboard->changeCount(), changesAfterSecond);

    advance(0.1);
    EXPECT_EQ(clipboard->items(), userContents());
    EXPECT_EQ(clipboard->changeCount(), changesAfterSecond + 1);
    advance(5);
    EXPECT_EQ(clipboard->changeCount(), changesAfterSecond + 1);
}

TEST_F(PasteboardLeaseTest, AUserCopyBetweenTwoPastesBecomesWhatIsRestored)
{
    clipboard->copy(userContents());
    ASSERT_TRUE(lease.write(QStringLiteral("first")));
    lease.scheduleRestore();
    advance(0.3);
    const QList<Item> fresh{Item{Format{QStringLiteral("text/plain"), QByteArray("copied between")}}};
    clipboard->copy(fresh);
    ASSERT_TRUE(lease.write(QStringLiteral("second")));
    lease.scheduleRestore();
    advance(1);

    EXPECT_EQ(clipboard->items(), fresh);
}

TEST_F(PasteboardLeaseTest, AnEmptyClipboardIsEmptyAgainAfterTheRestore)
{
    ASSERT_TRUE(lease.write(QStringLiteral("dictated")));
    lease.scheduleRestore();
    advance(1);

    EXPECT_TRUE(clipboard->items().isEmpty());
}

TEST_F(PasteboardLeaseTest, AnAbandonedPasteRestoresAtOnceAndCancelsTheDelayedRestore)
{
    clipboard->copy(userContents());
    ASSERT_TRUE(lease.write(QStringLiteral("dictated")));
    lease.scheduleRestore();
    lease.restore();

    EXPECT_EQ(clipboard->items(), userContents());
    EXPECT_FALSE(lease.isRestorePending());
    // Counted after the immediate restore. The delayed one would have been due at 1 s, so a change
    // within the next two seconds would mean it was not cancelled.
    const quint64 changes = clipboard->changeCount();
    advance(2);
    EXPECT_EQ(clipboard->changeCount(), changes);
}

TEST_F(PasteboardLeaseTest, AFailedWritePutsTheUserContentsBack)
{
    clipboard->copy(userContents());
    clipboard->failWrites = true;

    EXPECT_FALSE(lease.write(QStringLiteral("dictated")));
    EXPECT_EQ(clipboard->items(), userContents());
    EXPECT_FALSE(lease.isHolding());
}

TEST_F(PasteboardLeaseTest, ARestoreWithNothingHeldLeavesTheClipboardAlone)
{
    clipboard->copy(userContents());
    const quint64 changes = clipboard->changeCount();
    lease.restore();

    EXPECT_EQ(clipboard->changeCount(), changes);
}

TEST_F(PasteboardLeaseTest, ALeaseGoneBeforeItsRestoreDoesNothing)
{
    // A lease of the test's own, because the fixture's lives until the test ends. The clock goes
    // on after this one is destroyed, and the due time then passes with no lease left to act.
    auto shortLived = std::make_unique<PasteboardLease>(clipboard, clock);
    ASSERT_TRUE(shortLived->write(QStringLiteral("dictated")));
    shortLived->scheduleRestore();
    shortLived.reset();
    advance(2);

    EXPECT_EQ(clipboard->text(), QStringLiteral("dictated"));
}

} // namespace
