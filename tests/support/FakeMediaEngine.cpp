#include "support/FakeMediaEngine.h"

#include <algorithm>

int FakeMediaEngine::alive = 0;

FakeMediaEngine::FakeMediaEngine(std::shared_ptr<Clock> clock, Script script)
    : m_clock(std::move(clock)), m_script(std::move(script))
{
    ++alive;
}

FakeMediaEngine::~FakeMediaEngine()
{
    --alive;
}

void FakeMediaEngine::settle() const
{
    const Clock::Duration at = now();
    if (m_phase == Phase::starting && at >= m_phaseSince + m_script.startDelay) {
        const Clock::Duration began = m_phaseSince + m_script.startDelay;
        m_phaseSince = began;
        if (m_script.failsToPlay) {
            m_phase = Phase::error;
        } else {
            m_phase = Phase::playing;
            m_playingSince = began;
            const_cast<FakeMediaEngine*>(this)->m_everPlayed = true;
        }
    }
    if (m_phase == Phase::playing) {
        const auto played = std::chrono::duration_cast<std::chrono::milliseconds>(at - m_playingSince).count();
        if (m_timeBase + played >= m_script.durationMilliseconds) {
            m_phase = Phase::ended;
            m_timeBase = m_script.durationMilliseconds;
            m_phaseSince = at;
        }
    }
    if (m_phase == Phase::stopping && m_script.stopDelay && at >= m_phaseSince + *m_script.stopDelay) {
        m_phase = Phase::stopped;
        m_phaseSince = at;
    }
}

void FakeMediaEngine::setAudioVolume(int value)
{
    volume = value;
    volumes.append(value);
}

void FakeMediaEngine::setMedia(const QUrl& file)
{
    media = file;
}

void FakeMediaEngine::parseMedia(int, int)
{
    ++parses;
    m_parseStarted = now();
}

int FakeMediaEngine::parseStatus() const
{
    if (!m_parseStarted || !m_script.parseTime || now() < *m_parseStarted + *m_script.parseTime) {
        return 0;
    }
    return 4;
}

void FakeMediaEngine::play()
{
    settle();
    ++plays;
    switch (m_phase) {
    case Phase::idle:
    case Phase::stopped:
    case Phase::ended:
        m_timeBase = 0;
        m_phase = Phase::starting;
        m_phaseSince = now();
        break;
    case Phase::paused:
        m_phase = Phase::playing;
        m_playingSince = now();
        break;
    default:
        break;
    }
}

void FakeMediaEngine::pause()
{
    settle();
    ++pauses;
    if (m_phase == Phase::playing) {
        m_timeBase = time();
        m_phase = Phase::paused;
    } else if (m_phase == Phase::starting) {
        m_phase = Phase::paused;
    }
}

void FakeMediaEngine::stop()
{
    settle();
    ++stops;
    if (m_phase == Phase::idle || m_phase == Phase::stopped) {
        m_phase = Phase::stopped;
        return;
    }
    m_phase = Phase::stopping;
    m_phaseSince = now();
}

bool FakeMediaEngine::willPlay() const
{
    settle();
    return media && m_phase != Phase::ended && m_phase != Phase::error;
}

int FakeMediaEngine::state() const
{
    settle();
    switch (m_phase) {
    case Phase::idle:
    case Phase::stopped:
        return stateStopped;
    case Phase::starting:
        return 1;
    case Phase::playing:
    case Phase::stopping:
        return statePlaying;
    case Phase::paused:
        return 6;
    case Phase::ended:
        return stateEnded;
    case Phase::error:
        return stateError;
    case Phase::forced:
        return m_forcedState;
    }
    return stateStopped;
}

std::int64_t FakeMediaEngine::time() const
{
    settle();
    if (m_phase == Phase::playing) {
        const auto played = std::chrono::duration_cast<std::chrono::milliseconds>(now() - m_playingSince).count();
        return std::min(m_timeBase + played, m_script.durationMilliseconds);
    }
    return m_timeBase;
}

void FakeMediaEngine::setTime(std::int64_t milliseconds)
{
    settle();
    seeks.append(milliseconds);
    m_timeBase = std::clamp<std::int64_t>(milliseconds + m_script.seekError, 0, m_script.durationMilliseconds);
    m_playingSince = now();
}

bool FakeMediaEngine::hasVideoOutput() const
{
    settle();
    return m_script.hasVideo && (m_phase == Phase::playing || m_phase == Phase::paused || m_phase == Phase::stopping ||
                                 (m_phase == Phase::forced && m_everPlayed));
}

std::int64_t FakeMediaEngine::decodedVideoFrames() const
{
    settle();
    return m_script.hasVideo && m_script.decodesVideo && m_everPlayed ? 1 : 0;
}

QList<std::int32_t> FakeMediaEngine::audioTrackIDs() const
{
    settle();
    if (!m_everPlayed) {
        return {};
    }
    QList<std::int32_t> ids = m_script.audioTrackIDs;
    for (const Extra& extra : m_extras) {
        if (now() >= extra.listedFrom) {
            ids.append(extra.id);
        }
    }
    return ids;
}

void FakeMediaEngine::setCurrentAudioTrack(std::int32_t id)
{
    if (!m_script.ignoresTrackSwitch && audioTrackIDs().contains(id)) {
        currentTrack = id;
    }
}

int FakeMediaEngine::addExtraAudioInput(const QUrl& file, bool)
{
    extraInputs.append(file);
    if (m_script.extraInputAnswer == 0 && m_script.extraInputDelay) {
        std::int32_t id = 100;
        for (const Extra& extra : m_extras) {
            id = std::max(id, extra.id + 1);
        }
        m_extras.push_back({id, now() + *m_script.extraInputDelay});
    }
    return m_script.extraInputAnswer;
}

void FakeMediaEngine::forceState(int state)
{
    settle();
    m_phase = Phase::forced;
    m_forcedState = state;
}

void FakeMediaEngine::forceTime(std::int64_t milliseconds)
{
    m_timeBase = milliseconds;
    m_playingSince = now();
}

MediaEngineFactory FakeMediaEngineFactory::factory()
{
    return [this]() -> std::shared_ptr<MediaEngine> {
        auto engine = std::make_shared<FakeMediaEngine>(clock, script);
        engines.push_back(engine);
        return engine;
    };
}
