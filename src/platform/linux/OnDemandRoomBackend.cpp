#include "platform/linux/OnDemandRoomBackend.h"

#include "core/Background.h"
#include "core/TranslationServiceError.h"
#include "platform/linux/RuntimePlugin.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QPluginLoader>

#include <utility>

Q_LOGGING_CATEGORY(lcRooms, "app.quibrel.platform.rooms")

// Qt's own setter of the graphics context that every context of the program shares; a web engine
// loaded after the application object needs one.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// The web engine renders through a context shared with the rest of the program. The application
// would make one at start when asked before it exists, loading the graphics driver for every run;
// made here, it costs only runs that open a room.
void shareGraphicsContext()
{
    QGuiApplication* const application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (QOpenGLContext::globalShareContext() || !application) {
        return;
    }
    // The application's child: it goes after the web engine, which ends while the application does.
    auto* context = new QOpenGLContext(application);
    if (!context->create()) {
        qCWarning(lcRooms) << "no graphics context to share with the room page";
    }
    qt_gl_set_global_share_context(context);
}

// Loads the graphics driver (for a software renderer, a compiler of some 40 MB) by making and
// dropping a context on this worker thread, where the platform allows contexts off the UI thread:
// the driver stays loaded, so the context the web engine shares, which is made on the UI thread,
// comes at once.
void warmGraphicsDriver()
{
    if (QOpenGLContext::globalShareContext() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
        !QOpenGLContext::supportsThreadedOpenGL()) {
        return;
    }
    QOpenGLContext warm;
    warm.create();
}

// The room plugin of `fileName` from the first of `folders` that has a usable one, loaded once.
RoomBackendPlugin* loadPlugin(const QStringList& folders, const QString& fileName)
{
    QElapsedTimer loading;
    qint64 graphics = -1;
    QObject* const instance =
        RuntimePlugin::instance(folders, fileName, RoomBackendPlugin_iid, lcRooms(), [&loading, &graphics] {
            loading.start();
            shareGraphicsContext();
            graphics = loading.elapsed();
        });
    if (graphics >= 0) {
        qCDebug(lcRooms) << "room plugin loaded in" << loading.elapsed() << "ms, of which" << graphics
                         << "ms for the shared graphics context";
    }
    return qobject_cast<RoomBackendPlugin*>(instance);
}

} // namespace

OnDemandRoomBackend::OnDemandRoomBackend(std::shared_ptr<Clock> clock, Factory make, Clock::Duration grace,
                                         Preload preload)
    : m_clock(std::move(clock)), m_make(std::move(make)), m_grace(grace), m_preload(std::move(preload))
{
}

OnDemandRoomBackend::~OnDemandRoomBackend()
{
    cancelRelease();
}

OnDemandRoomBackend::Factory OnDemandRoomBackend::plugin(QStringList folders, QString fileName,
                                                         std::optional<RoomBackendPlugin::Page> page)
{
    return [folders = std::move(folders), fileName = std::move(fileName),
            page = std::move(page)](RoomBackendPlugin::PageLoaded loaded) -> std::unique_ptr<RoomBackend> {
        RoomBackendPlugin* const plugin = loadPlugin(folders, fileName);
        if (!plugin) {
            throw TranslationServiceError::network();
        }
        return plugin->create(page, std::move(loaded));
    };
}

OnDemandRoomBackend::Preload OnDemandRoomBackend::pluginLibrary(QStringList folders, QString fileName)
{
    return [folders = std::move(folders), fileName = std::move(fileName)] {
        const QString path = RuntimePlugin::find(folders, fileName, RoomBackendPlugin_iid);
        if (path.isEmpty()) {
            // Nothing usable: left for loadPlugin() to report.
            return;
        }
        // The library with the web engine under it, the bulk of the load; Qt keeps one library for
        // each file, so loadPlugin() on the UI thread finds it loaded. A file that does not load is
        // left for loadPlugin() to report.
        QPluginLoader loader(path);
        QElapsedTimer loading;
        loading.start();
        const bool done = loader.load();
        const qint64 library = loading.elapsed();
        if (done) {
            warmGraphicsDriver();
        }
        qCDebug(lcRooms) << "room plugin library" << (done ? "loaded" : "not loaded") << "in" << library
                         << "ms, the graphics driver in" << loading.elapsed() - library << "ms off the UI thread";
    };
}

QCoro::Task<void> OnDemandRoomBackend::prepare()
{
    const QPointer<OnDemandRoomBackend> self(this);
    if (!m_backend && m_preload) {
        try {
            auto loading = Background::run(m_preload);
            co_await loading;
        } catch (...) {
            // Making the backend meets the failure and reports it.
        }
        if (!self) {
            co_return;
        }
    }
    RoomBackend* real = m_backend.get();
    if (!real) {
        try {
            real = &backend();
        } catch (...) {
            // The room's engine asks again and fails with the error.
            co_return;
        }
        // Nothing holds it yet: if no room asks for it, it goes as after the last session.
        if (m_loans.expired()) {
            lastLoanEnded();
        }
    }
    auto readying = real->prepare();
    co_await readying;
}

RoomBackend& OnDemandRoomBackend::backend()
{
    cancelRelease();
    if (!m_backend) {
        const int generation = ++m_generation;
        m_loading.start();
        QPointer<OnDemandRoomBackend> self(this);
        m_backend = m_make([self, generation](bool ready) {
            if (self && self->m_generation == generation) {
                const qint64 elapsed = self->m_loading.elapsed();
                qCInfo(lcRooms) << "the room page" << (ready ? "came up" : "failed") << "after" << elapsed << "ms";
                emit self->pageLoaded(ready, elapsed);
            }
        });
    }
    return *m_backend;
}

std::shared_ptr<RtcEngine> OnDemandRoomBackend::createEngine(const QString& appId)
{
    return lend(backend().createEngine(appId));
}

std::shared_ptr<RtmClient> OnDemandRoomBackend::createRtmClient(const QString& appId, const QString& userId)
{
    return lend(backend().createRtmClient(appId, userId));
}

template <typename T>
std::shared_ptr<T> OnDemandRoomBackend::lend(std::shared_ptr<T> object)
{
    std::shared_ptr<void> loans = m_loans.lock();
    if (!loans) {
        // The last holder may let go on any thread; the release is scheduled on this one.
        QPointer<OnDemandRoomBackend> self(this);
        loans = std::shared_ptr<void>(nullptr, [self](void*) {
            if (OnDemandRoomBackend* const backend = self.data()) {
                QMetaObject::invokeMethod(
                    backend,
                    [self] {
                        if (self) {
                            self->lastLoanEnded();
                        }
                    },
                    Qt::QueuedConnection);
            }
        });
        m_loans = loans;
    }
    T* const raw = object.get();
    // The object goes before the loan it holds, so the release never outruns it.
    return std::shared_ptr<T>(raw, [object = std::move(object), loans = std::move(loans)](T*) mutable {
        object.reset();
        loans.reset();
    });
}

void OnDemandRoomBackend::lastLoanEnded()
{
    if (!m_loans.expired() || !m_backend) {
        return;
    }
    cancelRelease();
    CancellationSource pending;
    m_release = pending;
    releaseLater(QPointer<OnDemandRoomBackend>(this), m_clock, m_grace, pending);
}

void OnDemandRoomBackend::cancelRelease()
{
    if (m_release) {
        m_release->cancel();
        m_release.reset();
    }
}

QCoro::Task<void> OnDemandRoomBackend::releaseLater(QPointer<OnDemandRoomBackend> self, std::shared_ptr<Clock> clock,
                                                    Clock::Duration grace, CancellationSource pending)
{
    try {
        auto waiting = clock->sleepFor(grace, pending.token());
        co_await std::move(waiting);
    } catch (...) {
        // Asked for again, or the program ends.
        co_return;
    }
    if (!self || pending.isCancelled() || !self->m_loans.expired()) {
        co_return;
    }
    self->m_release.reset();
    ++self->m_generation;
    qCInfo(lcRooms) << "no live session for a while: the room backend is released";
    self->m_backend.reset();
}
