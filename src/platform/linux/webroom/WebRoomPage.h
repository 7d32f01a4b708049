#pragma once

#include <QUrl>
#include <QWebEnginePage>

// The hidden page that runs the vendor's web SDKs. It stays on its one URL: every navigation to
// another address is refused, it opens no window, and of all permissions it grants only audio capture,
// only to its own origin.
class WebRoomPage final : public QWebEnginePage
{
    Q_OBJECT

public:
    WebRoomPage(QWebEngineProfile* profile, QUrl home, QObject* parent = nullptr);

    // Whether the page grants `feature` to a request from `origin`.
    static bool grants(const QUrl& home, const QUrl& origin, Feature feature);

signals:
    // A navigation (or a window) was refused; tests watch it.
    void refused(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    const QUrl m_home;
    bool m_loaded = false;
};
