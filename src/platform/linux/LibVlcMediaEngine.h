#pragma once

#include "platform/MediaEngine.h"

#include <memory>
#include <string>

struct libvlc_media_player_t;
struct libvlc_media_t;

// A media player of libvlc. The engines of one factory share one libvlc instance (made with the first
// engine, without the Lua extensions). libvlc's events are queued to the UI thread with the engine they
// belong to; stopping, detaching the media and releasing block in libvlc, so they run in order on one
// worker thread. Video arrives through libvlc's format and frame callbacks as RV32 frames.
class LibVlcMediaEngine final : public MediaEngine
{
    Q_OBJECT

public:
    // Makes engines on the program's libvlc. libvlc is opened, and its instance made, by the first
    // engine made, never by making the factory. An engine that cannot be made (libvlc missing, or
    // missing its plug-ins) is an idle engine whose media never plays: played, it is in state error.
    static MediaEngineFactory factory();
    // The same on the libvlc of another soname: tests name one that cannot be opened.
    static MediaEngineFactory factory(const std::string& libraryName);

    // libvlc's functions and the instance the engines of a factory share; defined by the engine.
    struct Runtime;

    // On the runtime's instance; without one (libvlc could not be opened or started) the engine is idle.
    explicit LibVlcMediaEngine(std::shared_ptr<const Runtime> runtime);
    ~LibVlcMediaEngine() override;

    void setDrawingSurface(std::shared_ptr<MediaVideoSurface> surface) override;
    bool hasAudio() const override;
    int audioVolume() const override;
    void setAudioVolume(int volume) override;
    void setMedia(const QUrl& file) override;
    void addMediaOption(const QString& option) override;
    bool hasMedia() const override;
    void clearMedia() override;
    void parseMedia(int options, int timeoutMilliseconds) override;
    int parseStatus() const override;
    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override;
    bool willPlay() const override;
    int state() const override;
    std::int64_t time() const override;
    void setTime(std::int64_t milliseconds) override;
    bool hasVideoOutput() const override;
    std::int64_t decodedVideoFrames() const override;
    QList<std::int32_t> audioTrackIDs() const override;
    std::int32_t currentAudioTrack() const override;
    void setCurrentAudioTrack(std::int32_t id) override;
    int addExtraAudioInput(const QUrl& file, bool enforced) override;

    struct Bridge;

private:
    std::shared_ptr<const Runtime> m_runtime;
    libvlc_media_player_t* m_player = nullptr;
    libvlc_media_t* m_media = nullptr;
    std::shared_ptr<Bridge> m_bridge;
    // Without a player: a media was given (it cannot be opened), and it was played since it was
    // given or the engine stopped, which libvlc reports as an error.
    bool m_unplayableMedia = false;
    bool m_failed = false;
};
