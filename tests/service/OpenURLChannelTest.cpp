/*
 * Exercises a local-socket channel through which one process hands a URL to the instance that is
 * already running. The fixture gives each test its own socket path and plays the sender from a
 * worker thread, because the channel is served by the event loop of the test thread. On the wire a
 * URL is one line ended by a newline, and the channel answers "ok" and a newline once it has taken
 * it. The later cases split, stretch or abandon that line to show that only a whole one within the
 * limit raises urlReceived.
 */
#include "service/OpenURLChannel.h"

#include "core/SocketListener.h"
#include "support/RawSocketPeer.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace {

class OpenURLChannelTest : public testing::Test
{
protected:
    QString path() const { return directory.filePath(QStringLiteral("open-url")); }

    // Forwards from a worker thread, as the second process would, while this thread serves the channel.
    bool forward(const QString& url)
    {
        // Both strings are captured by value, so the worker still owns its copies if the wait
        // below gives up and this function returns first.
        auto future = QtConcurrent::run([url, socket = path()] { return OpenURLChannel::forward(url, socket); });
        // qWaitFor processes events while it waits, which lets the channel accept, read and
        // answer. Calling future.result() straight away would block the very thread the worker
        // depends on.
        if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10000)) {
            ADD_FAILURE() << "the forwarding never ended";
            return false;
        }
        return future.result();
    }

    // Writes `bytes` as they are, as any program of the user could, and waits until the channel ends
    // the connection.
    void writeRaw(const QByteArray& bytes)
    {
        auto future = QtConcurrent::run([bytes, socketPath = path()] {
            QLocalSocket socket;
            socket.connectToServer(socketPath);
            if (!socket.waitForConnected(3000)) {
                return;
            }
            socket.write(bytes);
            socket.waitForBytesWritten(3000);
            // The socket stays open until the channel disconnects or three seconds pass without
            // data, so the line is not abandoned by this side. Answers are dropped: callers judge
            // by the signal spy.
            while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(3000)) {
                socket.readAll();
            }
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000)) << "the channel kept the connection";
        // Handles events still queued when the worker ends, so that callers can check the spy at
        // once.
        QCoreApplication::processEvents();
    }

    QTemporaryDir directory;
};

} // namespace

TEST_F(OpenURLChannelTest, ForwardedURLReachesTheListener)
{
    OpenURLChannel channel(path());
    ASSERT_TRUE(channel.listen());
    QSignalSpy received(&channel, &OpenURLChannel::urlReceived);

    // The %20 must arrive as written; decoding it on the way would turn it into a blank and fail
    // the comparison.
    const QString url = QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple?state=a%20b&code=c");
    EXPECT_TRUE(forward(url));
    // ASSERT rather than EXPECT, because the next line indexes the list and must not run when it
    // is empty.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toString(), url);
}

TEST_F(OpenURLChannelTest, SocketIsForItsUserOnly)
{
    OpenURLChannel channel(path());
    ASSERT_TRUE(channel.listen());
    const QFile::Permissions permissions = QFile::permissions(path());
    // The mask holds four bits, and a single one of them being set fails the test.
    EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

TEST_F(OpenURLChannelTest, OneInstanceReceivesAndALeftoverSocketIsReplaced)
{
    {
        // The inner block destroys the first instance before the leftover is made. While it lives,
        // a second listen() on the same path returns false.
        OpenURLChannel first(path());
        ASSERT_TRUE(first.listen());
        OpenURLChannel second(path());
        EXPECT_FALSE(second.listen());
    }
    // What a crashed instance leaves behind.
    QFile leftover(path());
    // A plain empty file takes the place of a dead socket: the name is taken but nobody accepts
    // there. listen() must replace it, and the forward below proves that the new socket works.
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    OpenURLChannel next(path());
    EXPECT_TRUE(next.listen());
    QSignalSpy received(&next, &OpenURLChannel::urlReceived);
    EXPECT_TRUE(forward(QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple")));
    EXPECT_EQ(received.size(), 1);
}

TEST_F(OpenURLChannelTest, NothingIsForwardedWithoutAListenerOrWithoutAURL)
{
    // Called directly and not through the helper: no channel is served here, so this thread may
    // block.
    EXPECT_FALSE(OpenURLChannel::forward(QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple"), path()));

    OpenURLChannel channel(path());
    ASSERT_TRUE(channel.listen());
    QSignalSpy received(&channel, &OpenURLChannel::urlReceived);
    EXPECT_FALSE(forward(QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple?x=a b")));
    EXPECT_FALSE(forward(QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple?x=\u00e9")));
    // The text is two bytes over the limit: "a:" plus maximumURLBytes letters. Like the blank and
    // the non-ASCII letter above, it makes forward() return false and no signal is raised.
    EXPECT_FALSE(forward(QStringLiteral("a:") + QString(OpenURLChannel::maximumURLBytes, u'x')));
    EXPECT_EQ(received.size(), 0);
}

TEST_F(OpenURLChannelTest, ALineLongerThanTheLimitIsRefusedNotCutShort)
{
    OpenURLChannel channel(path());
    ASSERT_TRUE(channel.listen());
    QSignalSpy received(&channel, &OpenURLChannel::urlReceived);

    const QByteArray prefix = "com.duskmarrowfield.wrenikmacos://auth/apple?code=";
    // The prefix has 50 bytes and the rest is filled with "c", so the URL is exactly
    // maximumURLBytes long. The newline does not count towards the limit.
    const QByteArray atLimit = prefix + QByteArray(OpenURLChannel::maximumURLBytes - prefix.size(), 'c');
    // One byte too many. Cutting the line at the limit would yield atLimit, a URL the channel
    // accepts, so the count of zero rules that out.
    writeRaw(atLimit + 'c' + '\n');
    EXPECT_EQ(received.size(), 0);

    writeRaw(atLimit + '\n');
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toString().toLatin1(), atLimit);
}

namespace {

// How a program of the user speaks to the channel over a plain socket, and what it must get.
struct ChannelPeerCase
{
    const char* name;
    QList<QByteArray> pieces; // sent one after the other, each read by the channel before the next
    bool finishesSending;     // says it sends nothing more after the pieces (it still reads)
    bool hangsUp;             // goes before any answer
    bool delivered;           // the channel hands the URL on and confirms
};

const QByteArray channelPeerURL = "com.duskmarrowfield.wrenikmacos://auth/apple?state=s&code=c";

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChannelPeerCase.
void PrintTo(const ChannelPeerCase& peerCase, std::ostream* out)
{
    *out << peerCase.name;
}

class OpenURLChannelPeers : public OpenURLChannelTest, public testing::WithParamInterface<ChannelPeerCase>
{
};

} // namespace

TEST_P(OpenURLChannelPeers, TheLineCountsOnlyWhenItIsWhole)
{
    const ChannelPeerCase& peerCase = GetParam();
    OpenURLChannel channel(path());
    ASSERT_TRUE(channel.listen());
    QSignalSpy received(&channel, &OpenURLChannel::urlReceived);

    RawSocketPeer peer = RawSocketPeer::local(path());
    ASSERT_TRUE(peer.isConnected());
    for (const QByteArray& piece : peerCase.pieces) {
        ASSERT_TRUE(peer.send(piece));
    }
    if (peerCase.finishesSending) {
        peer.finishSending();
    }
    if (peerCase.hangsUp) {
        peer.hangUp();
    } else {
        // A refused line is closed without an answer, so the peer reads nothing before the end. A
        // peer that hung up can no longer read and is not asked.
        EXPECT_EQ(peer.readToEnd(), QByteArray(peerCase.delivered ? "ok\n" : ""));
    }
    if (peerCase.delivered) {
        ASSERT_EQ(received.size(), 1);
        EXPECT_EQ(received[0][0].toString().toLatin1(), channelPeerURL);
        return;
    }
    // Nothing of it was taken, and the channel still serves the next one.
    EXPECT_EQ(received.size(), 0);
    // Goes to the same channel object. Had bytes of the broken line been kept, they would stand in
    // front of this URL and the comparison would fail.
    EXPECT_TRUE(forward(QString::fromLatin1(channelPeerURL)));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toString().toLatin1(), channelPeerURL);
}

// "InPieces" cuts at bytes 9 and 29 (9 + 20) and sends the newline alone. "FinishingMidLine" sends
// the whole URL, yet without a newline it does not count. In the last case the peer neither
// finishes nor hangs up, so the channel itself has to end the connection.
INSTANTIATE_TEST_SUITE_P(
    , OpenURLChannelPeers,
    testing::Values(ChannelPeerCase{"InPieces",
                                    {channelPeerURL.first(9), channelPeerURL.sliced(9, 20), channelPeerURL.sliced(29),
                                     "\n"},
                                    false,
                                    false,
                                    true},
                    ChannelPeerCase{"FinishingAfterTheLine", {channelPeerURL + '\n'}, true, false, true},
                    ChannelPeerCase{"HangingUpMidLine", {channelPeerURL.first(20)}, false, true, false},
                    ChannelPeerCase{"FinishingMidLine", {channelPeerURL}, true, false, false},
                    ChannelPeerCase{"SendingPastTheLimitWithoutALineEnd",
                                    {QByteArray(OpenURLChannel::maximumURLBytes / 2, 'a'),
                                     QByteArray(OpenURLChannel::maximumURLBytes / 2 + 1, 'a')},
                                    false,
                                    false,
                                    false}),
    [](const testing::TestParamInfo<ChannelPeerCase>& info) { return std::string(info.param.name); });

// A running instance that takes the connection and never answers: the second process gives up after
// its time-out instead of hanging at its start.
TEST_F(OpenURLChannelTest, ForwardingGivesUpWhenTheInstanceNeverAnswers)
{
    // Kept in a variable so that the listener lives until forward() returns. With 50 milliseconds
    // as the time-out the test stays short.
    auto silent = SocketListener::atPath(QFile::encodeName(path()));
    EXPECT_FALSE(OpenURLChannel::forward(QString::fromLatin1(channelPeerURL), path(), std::chrono::milliseconds(50)));
}
