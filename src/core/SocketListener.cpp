/*
 * Creates listening sockets, on a loopback port or at a file path, and hands out the peers that
 * connect. Both factories hold the new descriptor in a guard until a SocketListener takes it over,
 * so a failed step closes it and surfaces as std::system_error. From then on a read notifier
 * raises connectionWaiting on the event loop, and its receiver drains the queue through
 * nextConnection(). Closing sets the descriptor to -1, which port(), nextConnection() and a second
 * close() take as the sign to do nothing.
 */
#include "core/SocketListener.h"

#include "core/SocketConnection.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int pendingPeersLimit = SOMAXCONN;

// The default argument is evaluated at each call, so errno is read there, before the exception is
// built.
[[noreturn]] void throwSocketError(const char* what, int error = errno)
{
    throw std::system_error(error, std::generic_category(), what);
}

// Closes a descriptor that is not handed on yet, keeping errno for the error report.
class ListenerDescriptorGuard
{
public:
    explicit ListenerDescriptorGuard(int descriptor) : m_descriptor(descriptor) {}
    ~ListenerDescriptorGuard()
    {
        if (m_descriptor >= 0) {
            const int error = errno;
            ::close(m_descriptor);
            errno = error;
        }
    }
    ListenerDescriptorGuard(const ListenerDescriptorGuard&) = delete;
    ListenerDescriptorGuard& operator=(const ListenerDescriptorGuard&) = delete;

    int get() const { return m_descriptor; }
    int release() { return std::exchange(m_descriptor, -1); }

private:
    int m_descriptor;
};

sockaddr_un localAddress(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Leaves room for the terminating zero, which the cleared struct supplies. With the 108 bytes
    // Linux gives sun_path, 107 fit and 108 are refused.
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof(address.sun_path)) {
        throwSocketError("local socket path", ENAMETOOLONG);
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return address;
}

} // namespace

std::unique_ptr<SocketListener> SocketListener::onLoopback()
{
    ListenerDescriptorGuard descriptor(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (descriptor.get() < 0) {
        throwSocketError("socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(descriptor.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        throwSocketError("bind");
    }
    if (::listen(descriptor.get(), pendingPeersLimit) != 0) {
        throwSocketError("listen");
    }
    return std::unique_ptr<SocketListener>(new SocketListener(descriptor.release(), {}));
}

std::unique_ptr<SocketListener> SocketListener::atPath(const QByteArray& path)
{
    const sockaddr_un finalAddress = localAddress(path);
    // The socket file takes the process's umask when it is bound; bound in a folder only the user may
    // enter, it is out of others' reach until its mode is set.
    QByteArray folder = path + ".XXXXXX";
    // Writes the chosen name over the X's in place and creates the folder with mode 0700.
    if (!::mkdtemp(folder.data())) {
        throwSocketError("mkdtemp");
    }
    const QByteArray temporaryPath = folder + "/s";
    // The file goes first, since rmdir removes only an empty folder. If nothing was bound yet,
    // unlink merely fails.
    const auto cleanUp = [&] {
        const int error = errno;
        ::unlink(temporaryPath.constData());
        ::rmdir(folder.constData());
        errno = error;
    };
    try {
        // The temporary path is nine bytes longer than the final one (".XXXXXX" and "/s"), so it
        // sets the real limit: a path of 98 bytes gives 107 and passes, one of 99 gives 108 and
        // throws. That happens inside the try, so the folder is removed.
        const sockaddr_un address = localAddress(temporaryPath);
        ListenerDescriptorGuard descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (descriptor.get() < 0) {
            throwSocketError("socket");
        }
        if (::bind(descriptor.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            throwSocketError("bind");
        }
        if (::chmod(temporaryPath.constData(), S_IRUSR | S_IWUSR) != 0) {
            throwSocketError("chmod");
        }
        if (::listen(descriptor.get(), pendingPeersLimit) != 0) {
            throwSocketError("listen");
        }
        // Comes after chmod and listen, so a client that finds the file at its final path meets a
        // socket that already has its mode and accepts connections.
        if (::rename(temporaryPath.constData(), finalAddress.sun_path) != 0) {
            throwSocketError("rename");
        }
        ::rmdir(folder.constData());
        return std::unique_ptr<SocketListener>(new SocketListener(descriptor.release(), path));
    } catch (...) {
        cleanUp();
        throw;
    }
}

SocketListener::SocketListener(int descriptor, QByteArray path)
    : m_descriptor(descriptor), m_path(std::move(path)),
      m_notifier(new QSocketNotifier(descriptor, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &SocketListener::connectionWaiting);
}

SocketListener::~SocketListener()
{
    close();
}

quint16 SocketListener::port() const
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    // The bind asked for port 0, so the number picked has to be read back from the kernel. A local
    // socket reports AF_UNIX and yields 0.
    if (!isListening() || ::getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET) {
        return 0;
    }
    return ntohs(address.sin_port);
}

SocketConnection* SocketListener::nextConnection()
{
    while (isListening()) {
        const int descriptor = ::accept4(m_descriptor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor >= 0) {
            return new SocketConnection(descriptor, this);
        }
        // A peer that gave up while it waited is skipped; Linux also reports a waiting peer's network
        // failure here.
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO || errno == ENETDOWN || errno == ENONET ||
            errno == EHOSTDOWN || errno == EHOSTUNREACH || errno == ENETUNREACH || errno == ENOPROTOOPT) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            // Out of descriptors or memory: the waiting peer stays waiting, and watching on would only
            // spin the event loop on it, so this listener stops accepting.
            m_notifier->setEnabled(false);
        }
        return nullptr;
    }
    return nullptr;
}

void SocketListener::close()
{
    if (!isListening()) {
        return;
    }
    // The notifier stops before the descriptor closes: the system may reuse the number, and the
    // event loop would then watch an unrelated file.
    m_notifier->setEnabled(false);
    ::close(std::exchange(m_descriptor, -1));
    if (!m_path.isEmpty()) {
        ::unlink(m_path.constData());
    }
}
