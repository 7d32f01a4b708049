#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWebEngineUrlSchemeHandler>

// Serves the room page from the program's own resources under its own URL scheme, and nothing else:
// the page, the web-channel client, our bridge and worklet, the SDK scripts in their order, and the
// SDK's assets. Any other path, or any method but GET, fails as not found.
class WebRoomSchemeHandler final : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    // `scripts`: resource paths of the SDK scripts, loaded in this order; `assets`: a resource folder
    // whose files the SDK fetches (the noise suppression's models).
    WebRoomSchemeHandler(const QStringList& scripts, const QString& assets, QObject* parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

    // The page's HTML for these SDK scripts.
    static QByteArray pageHtml(int scriptCount);

private:
    struct File
    {
        QString resource;
        QByteArray mimeType;
    };

    QHash<QString, File> m_files;
    QString m_assets;
    int m_scriptCount = 0;
};
