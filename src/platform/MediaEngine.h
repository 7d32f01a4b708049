#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>

// Where an engine delivers its decoded video: one frame at a time, 32-bit RGB (QImage::Format_RGB32),
// called on the engine's own video thread. Implementations must be thread-safe.
class MediaVideoSurface
{
public:
    virtual ~MediaVideoSurface();
    virtual void presentFrame(const QImage& frame) = 0;
};

// One media player of the system's playback framework, as the local media player uses it. Lives on
// the UI thread and answers every call without blocking it: work the framework can only do by
// blocking (stopping, releasing) runs on a worker, and its effects show in state() later.
class MediaEngine : public QObject
{
    Q_OBJECT

public:
    // The states the player tells apart; the framework's other states map to other numbers.
    static constexpr int stateStopped = 0;
    static constexpr int stateEnded = 3;
    static constexpr int stateError = 4;
    static constexpr int statePlaying = 5;

    using QObject::QObject;
    ~MediaEngine() override;

    // Where video frames go; nullptr detaches the surface.
    virtual void setDrawingSurface(std::shared_ptr<MediaVideoSurface> surface) = 0;

    // Whether the engine has an audio output whose level can be set.
    virtual bool hasAudio() const = 0;
    // The audio output's level, 0 to 100.
    virtual int audioVolume() const = 0;
    virtual void setAudioVolume(int volume) = 0;

    // Makes a new media for a local file the engine's media.
    virtual void setMedia(const QUrl& file) = 0;
    // Adds an option to the engine's media; it takes effect when the media is played.
    virtual void addMediaOption(const QString& option) = 0;
    virtual bool hasMedia() const = 0;
    // Detaches the media from the engine.
    virtual void clearMedia() = 0;
    // Starts an asynchronous parse of the media; parseStatus() is 0 until it has finished in some way.
    virtual void parseMedia(int options, int timeoutMilliseconds) = 0;
    virtual int parseStatus() const = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;

    virtual bool isPlaying() const = 0;
    // Whether the engine can still play its media.
    virtual bool willPlay() const = 0;
    // stateStopped, stateEnded, stateError, statePlaying, or another number for the other states.
    virtual int state() const = 0;
    // The playback time in milliseconds (negative when unknown).
    virtual std::int64_t time() const = 0;
    virtual void setTime(std::int64_t milliseconds) = 0;
    virtual bool hasVideoOutput() const = 0;
    // How many video frames the media's decoders have decoded so far.
    virtual std::int64_t decodedVideoFrames() const = 0;

    // The ids of the engine's audio tracks, in the engine's order (no id for "no audio").
    virtual QList<std::int32_t> audioTrackIDs() const = 0;
    virtual std::int32_t currentAudioTrack() const = 0;
    virtual void setCurrentAudioTrack(std::int32_t id) = 0;
    // Attaches an audio file as an extra input of the playing media; 0 when it was attached.
    virtual int addExtraAudioInput(const QUrl& file, bool enforced) = 0;

signals:
    // The engine's state changed; always emitted on the UI thread, by the engine whose state it is.
    void stateChanged();
};

// Makes a new, idle engine.
using MediaEngineFactory = std::function<std::shared_ptr<MediaEngine>()>;
