#include "platform/linux/webroom/WebRoomPage.h"

#include <QLoggingCategory>
#include <QWebEngineSettings>

Q_DECLARE_LOGGING_CATEGORY(lcWebRoom)

WebRoomPage::WebRoomPage(QWebEngineProfile* profile, QUrl home, QObject* parent)
    : QWebEnginePage(profile, parent), m_home(std::move(home))
{
    QWebEngineSettings* const webSettings = settings();
    // Nobody clicks in a hidden page: without this its audio context would stay suspended.
    webSettings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    webSettings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    webSettings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    webSettings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    webSettings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);

    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
        const bool granted = grants(m_home, origin, feature);
        if (!granted) {
            qCWarning(lcWebRoom) << "the room page asked for a permission it does not get:" << feature;
        }
        setFeaturePermission(origin, feature, granted ? PermissionGrantedByUser : PermissionDeniedByUser);
    });
}

bool WebRoomPage::grants(const QUrl& home, const QUrl& origin, Feature feature)
{
    // An origin has no path; compare scheme, host and port only.
    return feature == MediaAudioCapture && origin.scheme() == home.scheme() && origin.host() == home.host() &&
           origin.port() == home.port();
}

bool WebRoomPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    Q_UNUSED(type)
    // The page is loaded once, from its own address; it goes nowhere after that, and no frame of it
    // loads anything else either.
    if (isMainFrame && !m_loaded && url == m_home) {
        m_loaded = true;
        return true;
    }
    qCWarning(lcWebRoom) << "the room page may not navigate; refused" << url.scheme() << "address";
    emit refused(url);
    return false;
}

QWebEnginePage* WebRoomPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type)
    emit refused(QUrl());
    return nullptr;
}

void WebRoomPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                           const QString& sourceID)
{
    // The SDKs' own chatter may carry credentials: only our bridge's errors reach the log, and they
    // carry codes and operation names, never tokens or message text.
    if (level == ErrorMessageLevel && sourceID.endsWith(u"/bridge.js")) {
        qCWarning(lcWebRoom).noquote() << "room page:" << message << "(line" << lineNumber << ")";
    }
}
