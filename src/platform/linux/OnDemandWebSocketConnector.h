#pragma once

#include "platform/WebSocketConnector.h"

#include <QString>
#include <QStringList>

class WebSocketPlugin;

// The program's WebSocket connections, from a plugin loaded the first time one is asked for: the
// plugin brings Qt WebSockets and Qt Network with the libraries under them, which a program that
// never streams media never maps. Once loaded it stays for the program's run.
//
// Used on the UI thread.
class OnDemandWebSocketConnector final : public WebSocketConnector
{
public:
    // The plugin library `fileName`, from the first of `folders` that holds a usable one.
    OnDemandWebSocketConnector(QStringList folders, QString fileName);

    // None when no usable plugin could be loaded, which a warning line says the first time; the
    // later calls try no more.
    std::unique_ptr<WebSocketConnection> connection(const WebSocketConnection::Trust& trust,
                                                    qint64 maxIncomingMessage) override;

    // Whether an earlier call loaded the plugin.
    bool isLoaded() const { return m_plugin != nullptr; }

private:
    WebSocketPlugin* plugin();

    QStringList m_folders;
    QString m_fileName;
    bool m_tried = false;
    WebSocketPlugin* m_plugin = nullptr;
};
