#include "platform/linux/webroom/WebRoomBackend.h"

#include "platform/linux/webroom/WebRoomBridge.h"
#include "platform/linux/webroom/WebRoomPage.h"
#include "platform/linux/webroom/WebRoomSchemeHandler.h"
#include "platform/linux/webroom/WebRtcEngine.h"
#include "platform/linux/webroom/WebRtmClient.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcWebRoom)

namespace {

// The messaging service's rules for a client: a project id of 32 ASCII characters, a user id of 1 to 64
// bytes from a fixed set of characters.
constexpr int invalidAppId = 101;
constexpr int invalidUserId = 3;

bool takesUserId(const QString& userId)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9 !#$%&()+\\-:;<=.>?@\\[\\]^_{}|~,]{1,64}$"));
    return allowed.match(userId).hasMatch();
}

} // namespace

RtmClientError::RtmClientError(int code, const QString& reason)
    : std::runtime_error(reason.toStdString()), code(code), reason(reason)
{
}

WebRoomBackend::Sdk WebRoomBackend::vendorSdk()
{
    return Sdk{
        .scripts = {QStringLiteral(":/webroom/sdk/agora-rtc-sdk-ng/AgoraRTC_N-production.js"),
                    QStringLiteral(":/webroom/sdk/agora-rtm-sdk/agora-rtm.js"),
                    QStringLiteral(":/webroom/sdk/agora-extension-ai-denoiser/index.js")},
        .assets = QStringLiteral(":/webroom/sdk/agora-extension-ai-denoiser/external"),
    };
}

void WebRoomBackend::registerUrlScheme()
{
    if (!QCoreApplication::instance()) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    if (QWebEngineUrlScheme::schemeByName(scheme).name() == scheme) {
        return;
    }
    QWebEngineUrlScheme room(scheme);
    room.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure: only a secure context may capture audio. CORS-enabled: the page loads its worklet
    // module and the SDK's models from itself.
    room.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(room);
}

QUrl WebRoomBackend::homeUrl()
{
    return QUrl(QStringLiteral("%1://%2/index.html").arg(QLatin1String(scheme), QLatin1String(host)));
}

WebRoomBackend::WebRoomBackend(Sdk sdk) : m_sdk(std::move(sdk)) {}

WebRoomBackend::~WebRoomBackend()
{
    // The page goes before its profile; the bridge after the page that calls it.
    delete m_page;
    delete m_channel;
    delete m_bridge;
    delete m_profile;
}

void WebRoomBackend::ensurePage()
{
    if (m_page && !m_bridge->isLost()) {
        return;
    }
    // A page that failed to load or whose process ended is replaced; the engines and clients it
    // had were told and do nothing more.
    delete std::exchange(m_page, nullptr);
    delete std::exchange(m_channel, nullptr);
    delete std::exchange(m_bridge, nullptr);
    delete std::exchange(m_profile, nullptr);

    // Off the record: the page keeps no cookies, cache or storage on disk.
    m_profile = new QWebEngineProfile();
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->installUrlSchemeHandler(scheme, new WebRoomSchemeHandler(m_sdk.scripts, m_sdk.assets, m_profile));

    m_bridge = new WebRoomBridge();
    m_channel = new QWebChannel();
    m_channel->registerObject(QStringLiteral("room"), m_bridge);

    m_page = new WebRoomPage(m_profile, homeUrl());
    m_page->setWebChannel(m_channel);
    WebRoomBridge* const bridge = m_bridge;
    QObject::connect(m_page, &QWebEnginePage::loadFinished, bridge, [bridge](bool ok) {
        // Once the bridge runs, a failed load is a refused navigation and the page stays as it was.
        if (!ok && !bridge->isReady()) {
            qCWarning(lcWebRoom) << "the room page did not load";
            bridge->pageLost();
        }
    });
    if (m_pageLoaded) {
        QObject::connect(bridge, &WebRoomBridge::settled, bridge, m_pageLoaded);
    }
    QObject::connect(m_page, &QWebEnginePage::renderProcessTerminated, bridge,
                     [bridge](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                         qCWarning(lcWebRoom) << "the room page's process ended:" << status << exitCode;
                         bridge->pageLost();
                     });
    m_page->load(homeUrl());
}

WebRoomPage* WebRoomBackend::page()
{
    ensurePage();
    return m_page;
}

QCoro::Task<void> WebRoomBackend::prepare()
{
    ensurePage();
    co_return;
}

std::shared_ptr<RtcEngine> WebRoomBackend::createEngine(const QString& appId)
{
    ensurePage();
    return std::make_shared<WebRtcEngine>(m_bridge, appId);
}

std::shared_ptr<RtmClient> WebRoomBackend::createRtmClient(const QString& appId, const QString& userId)
{
    if (appId.size() != 32 || !QRegularExpression(QStringLiteral("^[\\x21-\\x7e]{32}$")).match(appId).hasMatch()) {
        throw RtmClientError(invalidAppId, QStringLiteral("The project id is not one the messaging service takes."));
    }
    if (!takesUserId(userId)) {
        throw RtmClientError(invalidUserId, QStringLiteral("The user id is not one the messaging service takes."));
    }
    ensurePage();
    return std::make_shared<WebRtmClient>(m_bridge, appId, userId);
}
