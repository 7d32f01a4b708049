#pragma once

#include "core/Clock.h"
#include "platform/MediaEngine.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A playback engine whose behaviour a test scripts, timed on the test's (virtual) clock: it reaches
// its states after the scripted delays, its time runs with the clock while it plays, and it records
// what the player asked of it.
class FakeMediaEngine final : public MediaEngine
{
    Q_OBJECT

public:
    struct Script
    {
        // How long a parse takes; none: it never finishes.
        std::optional<Clock::Duration> parseTime = std::chrono::milliseconds(100);
        // From play() to the playing state.
        Clock::Duration startDelay = std::chrono::milliseconds(100);
        // The engine goes into the error state instead of playing.
        bool failsToPlay = false;
        // From stop() to rest; none: it never comes to rest.
        std::optional<Clock::Duration> stopDelay = std::chrono::milliseconds(50);
        // The media's length; the engine ends (state 3) when its time reaches it.
        std::int64_t durationMilliseconds = 10'000;
        bool hasAudio = true;
        // The media has video: once playing the engine has a video output and decodes frames.
        bool hasVideo = true;
        bool decodesVideo = true;
        // The file's own audio track ids.
        QList<std::int32_t> audioTrackIDs{1, 2};
        // The engine ignores a change of the current audio track.
        bool ignoresTrackSwitch = false;
        // What addExtraAudioInput answers, and how long until the attached track is listed.
        int extraInputAnswer = 0;
        std::optional<Clock::Duration> extraInputDelay = std::chrono::milliseconds(200);
        // How far a seek moves the time away from its target (an engine that cannot get there).
        std::int64_t seekError = 0;
    };

    FakeMediaEngine(std::shared_ptr<Clock> clock, Script script);
    ~FakeMediaEngine() override;

    void setDrawingSurface(std::shared_ptr<MediaVideoSurface> surface) override { this->surface = std::move(surface); }
    bool hasAudio() const override { return m_script.hasAudio; }
    int audioVolume() const override { return volume; }
    void setAudioVolume(int value) override;
    void setMedia(const QUrl& file) override;
    void addMediaOption(const QString& option) override { options.append(option); }
    bool hasMedia() const override { return media.has_value(); }
    void clearMedia() override { media.reset(); }
    void parseMedia(int options, int timeoutMilliseconds) override;
    int parseStatus() const override;
    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override { return state() == statePlaying; }
    bool willPlay() const override;
    int state() const override;
    std::int64_t time() const override;
    void setTime(std::int64_t milliseconds) override;
    bool hasVideoOutput() const override;
    std::int64_t decodedVideoFrames() const override;
    QList<std::int32_t> audioTrackIDs() const override;
    std::int32_t currentAudioTrack() const override { return currentTrack; }
    void setCurrentAudioTrack(std::int32_t id) override;
    int addExtraAudioInput(const QUrl& file, bool enforced) override;

    // Test controls: force a state (stopping the clock of the media), or an arbitrary time.
    void forceState(int state);
    void forceTime(std::int64_t milliseconds);
    // Emits the state notification as the framework would.
    void notify() { emit stateChanged(); }

    // What the player did.
    std::shared_ptr<MediaVideoSurface> surface;
    std::optional<QUrl> media;
    QStringList options;
    int volume = 100;
    QList<int> volumes;
    std::int32_t currentTrack = 1;
    QList<QUrl> extraInputs;
    QList<std::int64_t> seeks;
    int plays = 0;
    int pauses = 0;
    int stops = 0;
    int parses = 0;
    // Alive engines of the process, to check that retired engines get released.
    static int alive;

private:
    enum class Phase
    {
        idle,
        starting,
        playing,
        paused,
        ended,
        stopping,
        stopped,
        error,
        forced,
    };

    Clock::Duration now() const { return m_clock->continuous(); }
    // Moves the scripted phases forward to the clock's time.
    void settle() const;

    std::shared_ptr<Clock> m_clock;
    Script m_script;
    mutable Phase m_phase = Phase::idle;
    mutable Clock::Duration m_phaseSince{};
    mutable std::int64_t m_timeBase = 0;
    mutable Clock::Duration m_playingSince{};
    int m_forcedState = 0;
    std::optional<Clock::Duration> m_parseStarted;
    struct Extra
    {
        std::int32_t id;
        Clock::Duration listedFrom;
    };
    std::vector<Extra> m_extras;
    bool m_everPlayed = false;
};

// Makes FakeMediaEngines with one script and keeps track of them.
class FakeMediaEngineFactory
{
public:
    FakeMediaEngineFactory(std::shared_ptr<Clock> clock, FakeMediaEngine::Script script = {})
        : clock(std::move(clock)), script(std::move(script))
    {
    }

    MediaEngineFactory factory();
    // The engine made last, while it lives.
    FakeMediaEngine* last() const { return engines.empty() ? nullptr : engines.back().lock().get(); }

    std::shared_ptr<Clock> clock;
    FakeMediaEngine::Script script;
    std::vector<std::weak_ptr<FakeMediaEngine>> engines;
};
