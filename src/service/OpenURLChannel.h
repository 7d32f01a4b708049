#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class SocketConnection;
class SocketListener;

// Delivers URLs that the desktop opens with this program (the sign-in callback) to the instance
// that is already running. The running instance listens on a per-user local socket in the runtime
// directory, readable by its user only, and accepts peers of the same user only; a second process
// started with the URL forwards it there and exits.
class OpenURLChannel : public QObject
{
    Q_OBJECT
public:
    // The longest URL the channel carries.
    static constexpr qsizetype maximumURLBytes = 8 * 1024;

    explicit OpenURLChannel(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~OpenURLChannel() override;

    // The socket of the user's running instance, in the user's runtime directory.
    static QString defaultSocketPath();

    // Starts receiving. False when another running instance already receives, or the socket cannot
    // be made; a socket left behind by an instance that died is replaced. Which instance receives is
    // held by an exclusive lock on the file beside the socket (".lock" appended).
    bool listen();
    bool isListening() const;
    const QString& socketPath() const { return m_socketPath; }

    // Hands `url` to the running instance; true once it confirmed. Blocks for at most `timeout`:
    // for the short-lived second process only.
    static bool forward(const QString& url, const QString& socketPath = defaultSocketPath(),
                        std::chrono::milliseconds timeout = std::chrono::seconds(3));

signals:
    void urlReceived(const QString& url);

private:
    void accept();
    void read(SocketConnection* connection, QByteArray& line);

    QString m_socketPath;
    std::unique_ptr<SocketListener> m_listener;
    int m_lock = -1;
};
