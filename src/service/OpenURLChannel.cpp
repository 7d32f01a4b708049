#include "service/OpenURLChannel.h"

#include "core/SocketConnection.h"
#include "core/SocketListener.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(channelLog, "app.quibrel.service.open-url")

constexpr QByteArrayView confirmation = "ok\n";

// The user id of the process at the other end of a local socket; none when it cannot be told.
std::optional<uid_t> peerUser(int descriptor)
{
    if (descriptor < 0) {
        return std::nullopt;
    }
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials)) {
        return std::nullopt;
    }
    return credentials.uid;
}

// A URL as it travels: printable ASCII only (URLs are percent-encoded).
bool isPrintableASCII(QByteArrayView text)
{
    return !text.isEmpty() && std::ranges::all_of(text, [](char c) { return c > 0x20 && c < 0x7f; });
}

// The second process's end of the channel: a blocking exchange with a deadline, which is all that
// short-lived process does.
class ForwardingSocket
{
public:
    using Deadline = std::chrono::steady_clock::time_point;

    explicit ForwardingSocket(Deadline deadline)
        : m_descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)), m_deadline(deadline)
    {
    }
    ~ForwardingSocket()
    {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    ForwardingSocket(const ForwardingSocket&) = delete;
    ForwardingSocket& operator=(const ForwardingSocket&) = delete;

    bool connectTo(const QByteArray& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (m_descriptor < 0 || path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof(address.sun_path)) {
            return false;
        }
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        // A listener whose queue of waiting peers is full makes connect() wait; the send timeout
        // bounds that wait. Once connected the socket is non-blocking and waits go through poll().
        const auto left = std::max(remaining(), std::chrono::milliseconds(1));
        timeval limit{};
        limit.tv_sec = static_cast<time_t>(left.count() / 1000);
        limit.tv_usec = static_cast<suseconds_t>(left.count() % 1000 * 1000);
        if (::setsockopt(m_descriptor, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit)) != 0) {
            return false;
        }
        while (::connect(m_descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            if (errno != EINTR || remaining().count() <= 0) {
                return false;
            }
        }
        const int flags = ::fcntl(m_descriptor, F_GETFL);
        return flags >= 0 && ::fcntl(m_descriptor, F_SETFL, flags | O_NONBLOCK) == 0;
    }

    bool writeAll(QByteArrayView bytes)
    {
        while (!bytes.isEmpty()) {
            const ssize_t count = ::send(m_descriptor, bytes.data(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
            if (count >= 0) {
                bytes = bytes.sliced(count);
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!waitFor(POLLOUT)) {
                    return false;
                }
            } else if (errno != EINTR) {
                return false;
            }
        }
        return true;
    }

    // What the peer answers up to its first newline, its hanging up, or the deadline; never more than
    // `limit` bytes.
    QByteArray readLine(qsizetype limit)
    {
        QByteArray answer;
        std::array<char, 64> chunk{};
        while (!answer.contains('\n') && answer.size() <= limit) {
            const ssize_t count = ::recv(m_descriptor, chunk.data(), chunk.size(), 0);
            if (count > 0) {
                answer.append(chunk.data(), count);
            } else if (count == 0) {
                break;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!waitFor(POLLIN)) {
                    break;
                }
            } else if (errno != EINTR) {
                break;
            }
        }
        return answer;
    }

private:
    std::chrono::milliseconds remaining() const
    {
        return std::chrono::ceil<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
    }

    bool waitFor(short events) const
    {
        for (;;) {
            const auto left = remaining();
            if (left.count() <= 0) {
                return false;
            }
            pollfd entry{m_descriptor, events, 0};
            const int ready = ::poll(&entry, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 60'000)));
            if (ready > 0) {
                return true;
            }
            if (ready < 0 && errno != EINTR) {
                return false;
            }
        }
    }

    int m_descriptor;
    Deadline m_deadline;
};

} // namespace

OpenURLChannel::OpenURLChannel(QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath))
{
}

OpenURLChannel::~OpenURLChannel()
{
    // The socket file goes before the lock, which says whose it is.
    m_listener.reset();
    if (m_lock >= 0) {
        ::close(m_lock);
    }
}

QString OpenURLChannel::defaultSocketPath()
{
    // Qt makes the runtime directory with mode 0700 when it has to create it.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QStringLiteral("quibrel-open-url"));
}

bool OpenURLChannel::isListening() const
{
    return m_listener && m_listener->isListening();
}

bool OpenURLChannel::listen()
{
    if (isListening()) {
        return true;
    }
    // The lock says which instance receives: the kernel releases it when that instance ends, however
    // it ends. (The socket alone cannot say: listening replaces whatever file is at its path.)
    const QByteArray lockPath = QFile::encodeName(m_socketPath + QStringLiteral(".lock"));
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) {
        qCWarning(channelLog, "Cannot receive opened URLs: the lock file cannot be opened");
        return false;
    }
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        return false;
    }
    // Replaces a socket left behind by an instance that died.
    try {
        m_listener = SocketListener::atPath(QFile::encodeName(m_socketPath));
    } catch (const std::system_error& error) {
        qCWarning(channelLog) << "Cannot receive opened URLs:" << error.what();
        ::close(lock);
        return false;
    }
    m_lock = lock;
    connect(m_listener.get(), &SocketListener::connectionWaiting, this, &OpenURLChannel::accept);
    return true;
}

void OpenURLChannel::accept()
{
    while (SocketConnection* connection = m_listener->nextConnection()) {
        connect(connection, &SocketConnection::disconnected, connection, &QObject::deleteLater);
        if (peerUser(connection->descriptor()) != getuid()) {
            qCWarning(channelLog, "Refused an opened URL from another user");
            connection->abort();
            continue;
        }
        auto line = std::make_shared<QByteArray>();
        connect(connection, &SocketConnection::readyRead, this, [this, connection, line] { read(connection, *line); });
    }
}

void OpenURLChannel::read(SocketConnection* connection, QByteArray& line)
{
    line += connection->readAll();
    // At most one byte past the limit before the newline, so that a longer line is seen as such and
    // never cut short.
    const qsizetype end = line.indexOf('\n');
    if (end < 0) {
        if (line.size() > maximumURLBytes) {
            connection->abort();
        }
        return;
    }
    const QByteArray url = end <= maximumURLBytes ? line.first(end + 1).trimmed() : QByteArray();
    connection->disconnect(this);
    if (!isPrintableASCII(url)) {
        connection->abort();
        return;
    }
    connection->write(confirmation);
    connection->closeAfterWriting();
    emit urlReceived(QString::fromLatin1(url));
}

bool OpenURLChannel::forward(const QString& url, const QString& socketPath, std::chrono::milliseconds timeout)
{
    const QByteArray bytes = url.toUtf8();
    if (!isPrintableASCII(bytes) || bytes.size() > maximumURLBytes) {
        return false;
    }
    ForwardingSocket socket(std::chrono::steady_clock::now() + timeout);
    if (!socket.connectTo(QFile::encodeName(socketPath)) || !socket.writeAll(bytes + '\n')) {
        return false;
    }
    return socket.readLine(confirmation.size()) == confirmation;
}
