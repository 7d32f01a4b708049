#include "service/OpenURLChannel.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(channelLog, "app.quibrel.service.open-url")

constexpr QByteArrayView confirmation = "ok\n";

// The user id of the process at the other end of a local socket; none when it cannot be told.
std::optional<uid_t> peerUser(const QLocalSocket& socket)
{
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor < 0) {
        return std::nullopt;
    }
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials)) {
        return std::nullopt;
    }
    return credentials.uid;
}

// A URL as it travels: printable ASCII only (URLs are percent-encoded).
bool isPrintableASCII(QByteArrayView text)
{
    return !text.isEmpty() && std::ranges::all_of(text, [](char c) { return c > 0x20 && c < 0x7f; });
}

} // namespace

OpenURLChannel::OpenURLChannel(QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath))
{
}

OpenURLChannel::~OpenURLChannel()
{
    if (m_server) {
        m_server->close();
    }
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
    return m_server && m_server->isListening();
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
    // A socket left behind by an instance that died.
    QLocalServer::removeServer(m_socketPath);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketPath)) {
        qCWarning(channelLog) << "Cannot receive opened URLs:" << server->errorString();
        delete server;
        ::close(lock);
        return false;
    }
    m_lock = lock;
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &OpenURLChannel::accept);
    return true;
}

void OpenURLChannel::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (peerUser(*socket) != getuid()) {
            qCWarning(channelLog, "Refused an opened URL from another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        if (socket->bytesAvailable() > 0) {
            read(socket);
        }
    }
}

void OpenURLChannel::read(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maximumURLBytes) {
            socket->abort();
        }
        return;
    }
    // At most one byte past the limit, so that a longer line is seen as such and never cut short.
    QByteArray line = socket->readLine(maximumURLBytes + 2);
    socket->disconnect(this);
    if (!line.endsWith('\n')) {
        socket->abort();
        return;
    }
    line = line.trimmed();
    if (!isPrintableASCII(line) || line.size() > maximumURLBytes) {
        socket->abort();
        return;
    }
    socket->write(confirmation.data(), confirmation.size());
    socket->disconnectFromServer();
    emit urlReceived(QString::fromLatin1(line));
}

bool OpenURLChannel::forward(const QString& url, const QString& socketPath, std::chrono::milliseconds timeout)
{
    const QByteArray bytes = url.toUtf8();
    if (!isPrintableASCII(bytes) || bytes.size() > maximumURLBytes) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    const int wait = static_cast<int>(timeout.count());
    if (!socket.waitForConnected(wait)) {
        return false;
    }
    socket.write(bytes + '\n');
    if (!socket.waitForBytesWritten(wait)) {
        return false;
    }
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(wait)) {
        answer += socket.readAll();
    }
    answer += socket.readAll();
    return answer == confirmation;
}
