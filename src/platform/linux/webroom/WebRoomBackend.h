#pragma once

#include "platform/RoomBackend.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

class QWebChannel;
class QWebEngineProfile;
class WebRoomBridge;
class WebRoomPage;

// The messaging client could not be made (the project id or the user id is not one the service takes).
class RtmClientError : public std::runtime_error
{
public:
    RtmClientError(int code, const QString& reason);

    const int code;
    const QString reason;
};

// The real-time audio service through its web SDKs, run in a hidden web page of our own: a page of our
// URL scheme holds the SDKs, a small bridge script of ours and a web channel to the engines and
// messaging clients made here. The microphone is the SDK's own track (with the browser's echo
// cancellation); a custom track is an audio worklet fed with the PCM pushed into it. The page is made
// with the first engine or client and lives as long as the backend.
//
// registerUrlScheme() must run before the web engine's first profile is made.
class WebRoomBackend final : public RoomBackend
{
public:
    // Which SDK the page runs: resource paths of its scripts in loading order, and the resource
    // folder of its assets.
    struct Sdk
    {
        QStringList scripts;
        QString assets;
    };

    static constexpr const char* scheme = "quibrel-room";
    static constexpr const char* host = "room";

    // The vendor's SDKs embedded in this library.
    static Sdk vendorSdk();
    // Registers the page's URL scheme as secure (so the page may capture audio), once, before the web
    // engine's first profile. Before the application object exists, it also asks the application to
    // make the graphics context the web engine shares; later, whoever loads the web engine has made
    // one.
    static void registerUrlScheme();
    // The address of the room page.
    static QUrl homeUrl();

    explicit WebRoomBackend(Sdk sdk = vendorSdk());
    ~WebRoomBackend() override;

    // Starts the page, so that it loads while the room asks for its token.
    QCoro::Task<void> prepare() override;
    std::shared_ptr<RtcEngine> createEngine(const QString& appId) override;
    std::shared_ptr<RtmClient> createRtmClient(const QString& appId, const QString& userId) override;

    // The page, made on first use; for tests that look into it.
    WebRoomPage* page();

    // Told, for each page made, whether it came up (its bridge runs) or failed first.
    void setPageLoaded(std::function<void(bool ready)> loaded) { m_pageLoaded = std::move(loaded); }

private:
    void ensurePage();

    Sdk m_sdk;
    QWebEngineProfile* m_profile = nullptr;
    WebRoomPage* m_page = nullptr;
    QWebChannel* m_channel = nullptr;
    WebRoomBridge* m_bridge = nullptr;
    std::function<void(bool ready)> m_pageLoaded;
};
