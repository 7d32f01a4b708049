#pragma once

#include "platform/MediaEngine.h"

#include <memory>

struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_media_t;

// A media player of libvlc. All engines share one libvlc instance (made on first use, without the
// Lua extensions). libvlc's events are queued to the UI thread with the engine they belong to;
// stopping, detaching the media and releasing block in libvlc, so they run in order on one worker
// thread. Video arrives through libvlc's format and frame callbacks as RV32 frames.
class LibVlcMediaEngine final : public MediaEngine
{
    Q_OBJECT

public:
    // Makes engines on the process's libvlc instance; an engine that cannot be made (libvlc
    // missing its plug-ins) is an idle engine whose media never plays (state error).
    static MediaEngineFactory factory();

    explicit LibVlcMediaEngine(libvlc_instance_t* instance);
    ~LibVlcMediaEngine() override;

    void setDrawingSurface(std::shared_ptr<MediaVideoSurface> surface) override;
    bool hasAudio() const override;
    int audioVolume() const override;
    void setAudioVolume(int volume) override;
    void setMedia(const QUrl& file) override;
    void addMediaOption(const QString& option) override;
    bool hasMedia() const override { return m_media != nullptr; }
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
    libvlc_instance_t* m_instance = nullptr;
    libvlc_media_player_t* m_player = nullptr;
    libvlc_media_t* m_media = nullptr;
    std::shared_ptr<Bridge> m_bridge;
};
