#include "service/OpenURLChannel.h"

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
        auto future = QtConcurrent::run([url, socket = path()] { return OpenURLChannel::forward(url, socket); });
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
            while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(3000)) {
                socket.readAll();
            }
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000)) << "the channel kept the connection";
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

    const QString url = QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple?state=a%20b&code=c");
    EXPECT_TRUE(forward(url));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toString(), url);
}

TEST_F(OpenURLChannelTest, SocketIsForItsUserOnly)
{
    OpenURLChannel channel(path());
    ASSERT_TRUE(channel.listen());
    const QFile::Permissions permissions = QFile::permissions(path());
    EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

TEST_F(OpenURLChannelTest, OneInstanceReceivesAndALeftoverSocketIsReplaced)
{
    {
        OpenURLChannel first(path());
        ASSERT_TRUE(first.listen());
        OpenURLChannel second(path());
        EXPECT_FALSE(second.listen());
    }
    // What a crashed instance leaves behind.
    QFile leftover(path());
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
    EXPECT_FALSE(OpenURLChannel::forward(QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple"), path()));

    OpenURLChannel channel(path());
    ASSERT_TRUE(channel.listen());
    QSignalSpy received(&channel, &OpenURLChannel::urlReceived);
    EXPECT_FALSE(forward(QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple?x=a b")));
    EXPECT_FALSE(forward(QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple?x=\u00e9")));
    EXPECT_FALSE(forward(QStringLiteral("a:") + QString(OpenURLChannel::maximumURLBytes, u'x')));
    EXPECT_EQ(received.size(), 0);
}

TEST_F(OpenURLChannelTest, ALineLongerThanTheLimitIsRefusedNotCutShort)
{
    OpenURLChannel channel(path());
    ASSERT_TRUE(channel.listen());
    QSignalSpy received(&channel, &OpenURLChannel::urlReceived);

    const QByteArray prefix = "com.duskmarrowfield.wrenikmacos://auth/apple?code=";
    const QByteArray atLimit = prefix + QByteArray(OpenURLChannel::maximumURLBytes - prefix.size(), 'c');
    writeRaw(atLimit + 'c' + '\n');
    EXPECT_EQ(received.size(), 0);

    writeRaw(atLimit + '\n');
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toString().toLatin1(), atLimit);
}
