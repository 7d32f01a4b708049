#include "platform/linux/LibVlcMediaEngine.h"

#include "core/Background.h"
#include "platform/linux/VlcLibrary.h"

#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

#include <array>
#include <mutex>

struct LibVlcMediaEngine::Runtime
{
    VlcLibrary::Functions vlc;
    // None when libvlc could not be opened or started. Never released: the engines' releases may
    // still be running on the worker when the program ends.
    libvlc_instance_t* instance = nullptr;
};

// What libvlc's threads share with the engine: the surface and the frame buffer for the video
// callbacks, and the engine for the event callback. The engine clears itself out before it goes.
struct LibVlcMediaEngine::Bridge
{
    QMutex mutex;
    LibVlcMediaEngine* engine = nullptr;
    // libvlc's functions, for the callbacks and the releases that outlive the engine.
    std::shared_ptr<const Runtime> runtime;
    std::shared_ptr<MediaVideoSurface> surface;
    // The engine's media (a reference of its own), for the size of its pictures.
    libvlc_media_t* media = nullptr;
    QImage frame;
    // The part of the frame buffer that holds the picture: decoders may pad the buffer.
    QSize visible;

    ~Bridge()
    {
        if (media) {
            runtime->vlc.libvlc_media_release(media);
        }
    }
};

namespace {

using VlcRuntime = LibVlcMediaEngine::Runtime;

// One worker runs libvlc's blocking calls of every engine, in the order they were asked.
QThreadPool* worker()
{
    static QThreadPool* const pool = Background::makePool(1, -1);
    return pool;
}

// Opens libvlc and makes the instance that a factory's engines share.
std::shared_ptr<const VlcRuntime> openVlcRuntime(const std::string& libraryName)
{
    auto runtime = std::make_shared<VlcRuntime>();
    try {
        runtime->vlc =
            libraryName == VlcLibrary::soname ? VlcLibrary::functions() : VlcLibrary::open(libraryName.c_str());
    } catch (const VlcLibrary::Unavailable&) {
        // Logged by VlcLibrary; the engines are idle.
        return runtime;
    }
    const std::array<const char*, 2> arguments{"--no-lua", "--quiet"};
    runtime->instance = runtime->vlc.libvlc_new(static_cast<int>(arguments.size()), arguments.data());
    return runtime;
}

// The runtime of one factory, made when its first engine is made.
class VlcRuntimeSlot
{
public:
    explicit VlcRuntimeSlot(std::string libraryName) : m_libraryName(std::move(libraryName)) {}

    std::shared_ptr<const VlcRuntime> runtime()
    {
        std::call_once(m_opened, [this] { m_runtime = openVlcRuntime(m_libraryName); });
        return m_runtime;
    }

private:
    std::string m_libraryName;
    std::once_flag m_opened;
    std::shared_ptr<const VlcRuntime> m_runtime;
};

MediaEngineFactory factoryOn(std::shared_ptr<VlcRuntimeSlot> slot)
{
    return [slot = std::move(slot)]() -> std::shared_ptr<MediaEngine> {
        return std::make_shared<LibVlcMediaEngine>(slot->runtime());
    };
}

using Bridge = LibVlcMediaEngine::Bridge;

unsigned videoFormat(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches, unsigned* lines)
{
    auto* bridge = static_cast<Bridge*>(*opaque);
    const VlcLibrary::Functions& vlc = bridge->runtime->vlc;
    // RV32 is a 32-bit word 0x00RRGGBB per pixel, QImage::Format_RGB32.
    chroma[0] = 'R';
    chroma[1] = 'V';
    chroma[2] = '3';
    chroma[3] = '2';
    pitches[0] = *width * 4;
    lines[0] = *height;
    const QMutexLocker lock(&bridge->mutex);
    bridge->frame = QImage(static_cast<int>(*width), static_cast<int>(*height), QImage::Format_RGB32);
    bridge->frame.fill(Qt::black);
    bridge->visible = bridge->frame.size();
    libvlc_media_track_t** tracks = nullptr;
    const unsigned count = bridge->media ? vlc.libvlc_media_tracks_get(bridge->media, &tracks) : 0;
    for (unsigned i = 0; i < count; ++i) {
        if (tracks[i]->i_type == libvlc_track_video && tracks[i]->video) {
            const QSize picture(static_cast<int>(tracks[i]->video->i_width),
                                static_cast<int>(tracks[i]->video->i_height));
            if (!picture.isEmpty() && picture.width() <= bridge->visible.width() &&
                picture.height() <= bridge->visible.height()) {
                bridge->visible = picture;
            }
            break;
        }
    }
    if (tracks) {
        vlc.libvlc_media_tracks_release(tracks, count);
    }
    return 1;
}

void videoCleanup(void*) {}

void* lockFrame(void* opaque, void** planes)
{
    auto* bridge = static_cast<Bridge*>(opaque);
    const QMutexLocker lock(&bridge->mutex);
    planes[0] = bridge->frame.bits();
    return nullptr;
}

void unlockFrame(void*, void*, void* const*) {}

void displayFrame(void* opaque, void*)
{
    auto* bridge = static_cast<Bridge*>(opaque);
    const QMutexLocker lock(&bridge->mutex);
    if (bridge->surface) {
        bridge->surface->presentFrame(bridge->frame.copy(QRect(QPoint(0, 0), bridge->visible)));
    }
}

void engineEvent(const libvlc_event_t*, void* opaque)
{
    auto* bridge = static_cast<Bridge*>(opaque);
    const QMutexLocker lock(&bridge->mutex);
    if (LibVlcMediaEngine* engine = bridge->engine) {
        // Delivered on the engine's thread; dropped by Qt when the engine is gone by then.
        QMetaObject::invokeMethod(
            engine, [engine] { emit engine->stateChanged(); }, Qt::QueuedConnection);
    }
}

constexpr std::array<libvlc_event_e, 7> watchedEvents{libvlc_MediaPlayerOpening,    libvlc_MediaPlayerPlaying,
                                                      libvlc_MediaPlayerPaused,     libvlc_MediaPlayerStopped,
                                                      libvlc_MediaPlayerEndReached, libvlc_MediaPlayerEncounteredError,
                                                      libvlc_MediaPlayerVout};

} // namespace

MediaEngineFactory LibVlcMediaEngine::factory()
{
    // Every factory of the program shares the one libvlc instance. Never destroyed, so that the
    // instance stays reachable to the end, as it is never released.
    static const auto* const programRuntime =
        new std::shared_ptr<VlcRuntimeSlot>(std::make_shared<VlcRuntimeSlot>(VlcLibrary::soname));
    return factoryOn(*programRuntime);
}

MediaEngineFactory LibVlcMediaEngine::factory(const std::string& libraryName)
{
    return factoryOn(std::make_shared<VlcRuntimeSlot>(libraryName));
}

LibVlcMediaEngine::LibVlcMediaEngine(std::shared_ptr<const Runtime> runtime)
    : m_runtime(std::move(runtime)), m_bridge(std::make_shared<Bridge>())
{
    m_bridge->engine = this;
    m_bridge->runtime = m_runtime;
    if (!m_runtime || !m_runtime->instance ||
        !(m_player = m_runtime->vlc.libvlc_media_player_new(m_runtime->instance))) {
        return;
    }
    const VlcLibrary::Functions& vlc = m_runtime->vlc;
    vlc.libvlc_video_set_callbacks(m_player, lockFrame, unlockFrame, displayFrame, m_bridge.get());
    vlc.libvlc_video_set_format_callbacks(m_player, videoFormat, videoCleanup);
    libvlc_event_manager_t* events = vlc.libvlc_media_player_event_manager(m_player);
    for (const libvlc_event_e event : watchedEvents) {
        vlc.libvlc_event_attach(events, event, engineEvent, m_bridge.get());
    }
}

LibVlcMediaEngine::~LibVlcMediaEngine()
{
    {
        const QMutexLocker lock(&m_bridge->mutex);
        m_bridge->engine = nullptr;
        m_bridge->surface.reset();
    }
    if (m_media) {
        m_runtime->vlc.libvlc_media_release(m_media);
    }
    if (m_player) {
        // Releasing stops a playing input and waits for it; the bridge stays alive until then, as
        // the callbacks may still run.
        worker()->start([player = m_player, bridge = m_bridge] {
            const VlcLibrary::Functions& vlc = bridge->runtime->vlc;
            libvlc_event_manager_t* events = vlc.libvlc_media_player_event_manager(player);
            for (const libvlc_event_e event : watchedEvents) {
                vlc.libvlc_event_detach(events, event, engineEvent, bridge.get());
            }
            vlc.libvlc_media_player_release(player);
        });
    }
}

void LibVlcMediaEngine::setDrawingSurface(std::shared_ptr<MediaVideoSurface> surface)
{
    const QMutexLocker lock(&m_bridge->mutex);
    m_bridge->surface = std::move(surface);
}

bool LibVlcMediaEngine::hasAudio() const
{
    return m_player && m_runtime->vlc.libvlc_audio_get_volume(m_player) >= 0;
}

int LibVlcMediaEngine::audioVolume() const
{
    return m_player ? std::max(0, m_runtime->vlc.libvlc_audio_get_volume(m_player)) : 0;
}

void LibVlcMediaEngine::setAudioVolume(int volume)
{
    if (m_player) {
        m_runtime->vlc.libvlc_audio_set_volume(m_player, volume);
    }
}

void LibVlcMediaEngine::setMedia(const QUrl& file)
{
    if (!m_player) {
        // No libvlc to open it with: the media is there, and fails when played.
        m_unplayableMedia = true;
        m_failed = false;
        return;
    }
    const VlcLibrary::Functions& vlc = m_runtime->vlc;
    libvlc_media_t* media =
        vlc.libvlc_media_new_path(m_runtime->instance, QFile::encodeName(file.toLocalFile()).constData());
    if (!media) {
        return;
    }
    if (m_media) {
        vlc.libvlc_media_release(m_media);
    }
    m_media = media;
    vlc.libvlc_media_player_set_media(m_player, m_media);
    vlc.libvlc_media_retain(media);
    const QMutexLocker lock(&m_bridge->mutex);
    if (m_bridge->media) {
        vlc.libvlc_media_release(m_bridge->media);
    }
    m_bridge->media = media;
}

void LibVlcMediaEngine::addMediaOption(const QString& option)
{
    if (m_media) {
        m_runtime->vlc.libvlc_media_add_option(m_media, option.toUtf8().constData());
    }
}

bool LibVlcMediaEngine::hasMedia() const
{
    return m_media != nullptr || m_unplayableMedia;
}

void LibVlcMediaEngine::clearMedia()
{
    m_unplayableMedia = false;
    m_failed = false;
    if (m_media) {
        m_runtime->vlc.libvlc_media_release(m_media);
        m_media = nullptr;
    }
    if (m_player) {
        // Detaching the media stops its input first, which blocks.
        m_runtime->vlc.libvlc_media_player_retain(m_player);
        worker()->start([player = m_player, runtime = m_runtime] {
            runtime->vlc.libvlc_media_player_set_media(player, nullptr);
            runtime->vlc.libvlc_media_player_release(player);
        });
    }
}

void LibVlcMediaEngine::parseMedia(int options, int timeoutMilliseconds)
{
    if (m_media) {
        m_runtime->vlc.libvlc_media_parse_with_options(m_media, static_cast<libvlc_media_parse_flag_t>(options),
                                                       timeoutMilliseconds);
    }
}

int LibVlcMediaEngine::parseStatus() const
{
    // No media parses no further: a status that is not 0 ends the wait.
    return m_media ? static_cast<int>(m_runtime->vlc.libvlc_media_get_parsed_status(m_media))
                   : libvlc_media_parsed_status_failed;
}

void LibVlcMediaEngine::play()
{
    if (m_player) {
        m_runtime->vlc.libvlc_media_player_play(m_player);
    } else if (m_unplayableMedia && !m_failed) {
        // As libvlc reports a media it cannot open: an error, told like its events.
        m_failed = true;
        QMetaObject::invokeMethod(
            this, [this] { emit stateChanged(); }, Qt::QueuedConnection);
    }
}

void LibVlcMediaEngine::pause()
{
    if (m_player) {
        m_runtime->vlc.libvlc_media_player_set_pause(m_player, 1);
    }
}

void LibVlcMediaEngine::stop()
{
    m_failed = false;
    if (!m_player) {
        return;
    }
    m_runtime->vlc.libvlc_media_player_retain(m_player);
    worker()->start([player = m_player, runtime = m_runtime] {
        runtime->vlc.libvlc_media_player_stop(player);
        runtime->vlc.libvlc_media_player_release(player);
    });
}

bool LibVlcMediaEngine::isPlaying() const
{
    return m_player && m_runtime->vlc.libvlc_media_player_is_playing(m_player) == 1;
}

bool LibVlcMediaEngine::willPlay() const
{
    return m_player && m_runtime->vlc.libvlc_media_player_will_play(m_player) == 1;
}

int LibVlcMediaEngine::state() const
{
    if (!m_player) {
        return m_failed ? stateError : stateStopped;
    }
    switch (m_runtime->vlc.libvlc_media_player_get_state(m_player)) {
    case libvlc_NothingSpecial:
    case libvlc_Stopped:
        return stateStopped;
    case libvlc_Playing:
        return statePlaying;
    case libvlc_Ended:
        return stateEnded;
    case libvlc_Error:
        return stateError;
    case libvlc_Opening:
        return 1;
    case libvlc_Buffering:
        return 2;
    case libvlc_Paused:
        return 6;
    }
    return 7;
}

std::int64_t LibVlcMediaEngine::time() const
{
    return m_player ? m_runtime->vlc.libvlc_media_player_get_time(m_player) : -1;
}

void LibVlcMediaEngine::setTime(std::int64_t milliseconds)
{
    if (m_player) {
        m_runtime->vlc.libvlc_media_player_set_time(m_player, milliseconds);
    }
}

bool LibVlcMediaEngine::hasVideoOutput() const
{
    return m_player && m_runtime->vlc.libvlc_media_player_has_vout(m_player) > 0;
}

std::int64_t LibVlcMediaEngine::decodedVideoFrames() const
{
    libvlc_media_stats_t stats{};
    if (!m_media || !m_runtime->vlc.libvlc_media_get_stats(m_media, &stats)) {
        return 0;
    }
    return stats.i_decoded_video;
}

QList<std::int32_t> LibVlcMediaEngine::audioTrackIDs() const
{
    QList<std::int32_t> ids;
    if (!m_player) {
        return ids;
    }
    libvlc_track_description_t* list = m_runtime->vlc.libvlc_audio_get_track_description(m_player);
    for (const libvlc_track_description_t* track = list; track; track = track->p_next) {
        // -1 is "Disable", no track of the media.
        if (track->i_id >= 0) {
            ids.append(track->i_id);
        }
    }
    m_runtime->vlc.libvlc_track_description_list_release(list);
    return ids;
}

std::int32_t LibVlcMediaEngine::currentAudioTrack() const
{
    return m_player ? m_runtime->vlc.libvlc_audio_get_track(m_player) : -1;
}

void LibVlcMediaEngine::setCurrentAudioTrack(std::int32_t id)
{
    if (m_player) {
        m_runtime->vlc.libvlc_audio_set_track(m_player, id);
    }
}

int LibVlcMediaEngine::addExtraAudioInput(const QUrl& file, bool enforced)
{
    if (!m_player) {
        return -1;
    }
    return m_runtime->vlc.libvlc_media_player_add_slave(
        m_player, libvlc_media_slave_type_audio, file.toString(QUrl::FullyEncoded).toUtf8().constData(), enforced);
}
