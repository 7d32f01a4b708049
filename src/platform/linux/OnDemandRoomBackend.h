#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "platform/RoomBackend.h"
#include "platform/RoomBackendPlugin.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The program's one room backend, which holds the real one only while live sessions need it: the
// real backend is made when the first engine or messaging client is asked for, and released a grace
// period after the last engine and client handed out are gone, so a program that sits in the tray all
// day carries none of it. Asking again during the grace period keeps the one there is; asking after
// the release makes a new one.
//
// What making the real backend blocks on for long (loading a library) can be done ahead by prepare()
// on a worker thread, so that the UI keeps answering; a backend it makes without an engine or client
// being asked for is released after the grace period as well.
//
// Called on the UI thread; the engines and clients it hands out may be let go on any thread.
class OnDemandRoomBackend final : public QObject, public RoomBackend
{
    Q_OBJECT

public:
    // Makes the real backend, whose page reports to `loaded` whether it came up. Throws when no
    // backend can be made.
    using Factory = std::function<std::unique_ptr<RoomBackend>(RoomBackendPlugin::PageLoaded loaded)>;
    // The blocking part of making the real backend, run on a worker thread by prepare(); its failure
    // is left for the factory to meet and report.
    using Preload = std::function<void()>;

    static constexpr std::chrono::minutes gracePeriod{2};

    OnDemandRoomBackend(std::shared_ptr<Clock> clock, Factory make, Clock::Duration grace = gracePeriod,
                        Preload preload = {});
    ~OnDemandRoomBackend() override;

    // Backends of the plugin library `fileName`, loaded from the first of `folders` that holds a
    // usable one, whose pages run `page` (none: the vendor's SDKs). The library is loaded once and
    // stays for the program's run. When none can be loaded, a log line says why and making a
    // backend fails with the service's network error.
    static Factory plugin(QStringList folders, QString fileName, std::optional<RoomBackendPlugin::Page> page = {});
    // Loads the library that plugin() makes its backends from (the same folders and file), without
    // instantiating it: that, and the graphics context the web engine shares, stay on the UI thread.
    static Preload pluginLibrary(QStringList folders, QString fileName);

    // Loads the real backend's parts off the UI thread, makes it and readies it.
    QCoro::Task<void> prepare() override;

    std::shared_ptr<RtcEngine> createEngine(const QString& appId) override;
    std::shared_ptr<RtmClient> createRtmClient(const QString& appId, const QString& userId) override;

    // Whether the real backend is there now.
    bool isLoaded() const { return m_backend != nullptr; }

signals:
    // The page of a newly made backend came up (or could not), `milliseconds` after it was asked for.
    void pageLoaded(bool ready, qint64 milliseconds);

private:
    RoomBackend& backend();
    // `object`, kept from the release for as long as the caller holds it.
    template <typename T>
    std::shared_ptr<T> lend(std::shared_ptr<T> object);
    void lastLoanEnded();
    void cancelRelease();
    static QCoro::Task<void> releaseLater(QPointer<OnDemandRoomBackend> self, std::shared_ptr<Clock> clock,
                                          Clock::Duration grace, CancellationSource pending);

    std::shared_ptr<Clock> m_clock;
    Factory m_make;
    Clock::Duration m_grace;
    Preload m_preload;
    std::unique_ptr<RoomBackend> m_backend;
    // Which backend a page report belongs to: one released meanwhile reports nothing.
    int m_generation = 0;
    QElapsedTimer m_loading;
    // Shared by everything handed out since the last release was scheduled.
    std::weak_ptr<void> m_loans;
    std::optional<CancellationSource> m_release;
};
