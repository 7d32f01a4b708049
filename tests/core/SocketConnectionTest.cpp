#include "core/SocketConnection.h"
#include "core/SocketListener.h"

#include "support/RawSocketPeer.h"
#include "support/ServeUntil.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class SocketKind
{
    local,
    loopback,
};

void PrintTo(SocketKind kind, std::ostream* out)
{
    *out << (kind == SocketKind::local ? "local" : "loopback");
}

std::string socketKindName(const testing::TestParamInfo<SocketKind>& info)
{
    return info.param == SocketKind::local ? "Local" : "Loopback";
}

// Bytes whose order shows: a block moved, lost or repeated changes them.
QByteArray patternedBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
    }
    return bytes;
}

// Far more than the kernel holds for a peer that does not read (its buffers are a few MB at most).
constexpr qsizetype largeAnswerBytes = 16 * 1024 * 1024;

// Restores how the process takes SIGPIPE when the test ends.
class DefaultBrokenPipeSignal
{
public:
    DefaultBrokenPipeSignal()
    {
        struct sigaction fatal
        {
        };
        fatal.sa_handler = SIG_DFL;
        sigemptyset(&fatal.sa_mask);
        ::sigaction(SIGPIPE, &fatal, &m_previous);
    }
    ~DefaultBrokenPipeSignal() { ::sigaction(SIGPIPE, &m_previous, nullptr); }
    DefaultBrokenPipeSignal(const DefaultBrokenPipeSignal&) = delete;
    DefaultBrokenPipeSignal& operator=(const DefaultBrokenPipeSignal&) = delete;

private:
    struct sigaction m_previous
    {
    };
};

class SocketConnectionTest : public testing::TestWithParam<SocketKind>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.isValid());
        listener = GetParam() == SocketKind::local
                       ? SocketListener::atPath(QFile::encodeName(directory.filePath(QStringLiteral("socket"))))
                       : SocketListener::onLoopback();
        ASSERT_TRUE(listener->isListening());
    }

    // A peer that reads at most a small buffer's worth before the writer must wait.
    RawSocketPeer connectSlowPeer() const
    {
        return GetParam() == SocketKind::local ? RawSocketPeer::local(directory.filePath(QStringLiteral("socket")))
                                               : RawSocketPeer::loopback(listener->port(), 64 * 1024);
    }

    // The listener's end of the peer that just connected.
    SocketConnection* acceptedConnection()
    {
        SocketConnection* connection = nullptr;
        serveUntil([&] { return (connection = listener->nextConnection()) != nullptr; });
        return connection;
    }

    QTemporaryDir directory;
    std::unique_ptr<SocketListener> listener;
};

} // namespace

TEST_P(SocketConnectionTest, LargeAnswerReachesAPeerThatReadsSlowlyWholeAndInOrder)
{
    RawSocketPeer peer = connectSlowPeer();
    ASSERT_TRUE(peer.isConnected());
    SocketConnection* connection = acceptedConnection();
    ASSERT_TRUE(connection);
    QSignalSpy ended(connection, &SocketConnection::disconnected);

    const QByteArray answer = patternedBytes(largeAnswerBytes);
    connection->write(answer);
    connection->closeAfterWriting();
    for (int pass = 0; pass < 5; ++pass) {
        QCoreApplication::processEvents();
    }
    // The kernel took only part of it, and the event loop was not held until the rest went.
    EXPECT_TRUE(connection->isOpen());
    EXPECT_EQ(ended.size(), 0);

    const std::optional<QByteArray> received = peer.readToEnd();
    ASSERT_TRUE(received) << "the connection was never closed";
    EXPECT_EQ(received->size(), answer.size());
    EXPECT_TRUE(*received == answer) << "the answer arrived changed";
    EXPECT_EQ(ended.size(), 1);
    EXPECT_FALSE(connection->isOpen());
}

TEST_P(SocketConnectionTest, PeerThatHangsUpBeforeOrWhileBeingWrittenToEndsTheConnection)
{
    // A write to a peer that is gone must fail as an error, not kill the process with SIGPIPE.
    const DefaultBrokenPipeSignal brokenPipeKills;
    for (const bool beforeTheAnswer : {true, false}) {
        SCOPED_TRACE(beforeTheAnswer ? "hung up before the answer" : "hung up during the answer");
        RawSocketPeer peer = connectSlowPeer();
        ASSERT_TRUE(peer.isConnected());
        SocketConnection* connection = acceptedConnection();
        ASSERT_TRUE(connection);
        QSignalSpy ended(connection, &SocketConnection::disconnected);
        if (beforeTheAnswer) {
            peer.hangUp();
        }

        connection->write(patternedBytes(largeAnswerBytes));
        for (int pass = 0; pass < 5; ++pass) {
            QCoreApplication::processEvents();
        }
        if (!beforeTheAnswer) {
            ASSERT_EQ(ended.size(), 0);
            peer.hangUp();
        }

        EXPECT_TRUE(serveUntil([&] { return ended.size() > 0; })) << "the connection never noticed";
        EXPECT_EQ(ended.size(), 1);
        EXPECT_FALSE(connection->isOpen());
    }
}

TEST_P(SocketConnectionTest, PeerThatFinishedSendingStillGetsTheAnswerToWhatItSentInPieces)
{
    RawSocketPeer peer = connectSlowPeer();
    ASSERT_TRUE(peer.isConnected());
    SocketConnection* connection = acceptedConnection();
    ASSERT_TRUE(connection);
    QSignalSpy ended(connection, &SocketConnection::disconnected);
    QByteArray request;
    QObject::connect(connection, &SocketConnection::readyRead, connection, [&] {
        request += connection->readAll();
        if (request.endsWith('\n')) {
            connection->write("answer to " + request);
        }
    });

    ASSERT_TRUE(peer.send("first half, "));
    EXPECT_EQ(request, "first half, ");
    // The last piece and the end of the peer's sending arrive together.
    const QByteArrayView last = "second half\n";
    ASSERT_EQ(::send(peer.descriptor(), last.data(), static_cast<size_t>(last.size()), 0), last.size());
    peer.finishSending();

    EXPECT_EQ(peer.readToEnd(), QByteArray("answer to first half, second half\n"));
    EXPECT_EQ(ended.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(, SocketConnectionTest, testing::Values(SocketKind::local, SocketKind::loopback),
                         socketKindName);

// The sockets a process holds, as the kernel names them ("socket:[inode]").
static std::set<std::string> socketsHeldBy(const QString& process)
{
    std::set<std::string> sockets;
    const QDir held(QStringLiteral("/proc/%1/fd").arg(process));
    for (const QString& entry : held.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        std::array<char, 256> target{};
        const QByteArray link = QFile::encodeName(held.filePath(entry));
        const ssize_t size = ::readlink(link.constData(), target.data(), target.size() - 1);
        if (size > 0 && std::string_view(target.data(), static_cast<size_t>(size)).starts_with("socket:")) {
            sockets.emplace(target.data(), static_cast<size_t>(size));
        }
    }
    return sockets;
}

// A program started while sockets are open (the user's browser, a helper) must not hold them: an
// inherited listener keeps its port or path taken after this process ends, an inherited connection
// keeps the peer from seeing it end.
TEST(SocketDescriptors, AreNotInheritedByProgramsThisProcessStarts)
{
    const std::set<std::string> before = socketsHeldBy(QStringLiteral("self"));
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = directory.filePath(QStringLiteral("socket"));
    auto local = SocketListener::atPath(QFile::encodeName(path));
    auto loopback = SocketListener::onLoopback();
    RawSocketPeer localPeer = RawSocketPeer::local(path);
    RawSocketPeer loopbackPeer = RawSocketPeer::loopback(loopback->port());
    ASSERT_TRUE(localPeer.isConnected() && loopbackPeer.isConnected());
    SocketConnection* localConnection = nullptr;
    SocketConnection* loopbackConnection = nullptr;
    ASSERT_TRUE(serveUntil([&] {
        localConnection = localConnection ? localConnection : local->nextConnection();
        loopbackConnection = loopbackConnection ? loopbackConnection : loopback->nextConnection();
        return localConnection && loopbackConnection;
    }));
    std::set<std::string> ours;
    std::ranges::set_difference(socketsHeldBy(QStringLiteral("self")), before, std::inserter(ours, ours.end()));
    // Two listeners, two accepted connections, two peers.
    ASSERT_EQ(ours.size(), 6u);

    // A child that waits on its standard input, a pipe whose other end this test holds.
    std::array<int, 2> input{};
    ASSERT_EQ(::pipe2(input.data(), O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    std::array<char*, 2> arguments{const_cast<char*>("cat"), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, "cat", &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ASSERT_EQ(spawned, 0);

    // posix_spawn returns once the child runs the new program: what it holds now, it inherited.
    const bool childReadable = QFile::exists(QStringLiteral("/proc/%1/fd/0").arg(child));
    const std::set<std::string> inherited = socketsHeldBy(QString::number(child));
    ::close(input[1]);
    int status = 0;
    ::waitpid(child, &status, 0);

    ASSERT_TRUE(childReadable) << "the child's descriptors could not be read";
    for (const std::string& socket : ours) {
        EXPECT_FALSE(inherited.contains(socket)) << socket;
    }
}
