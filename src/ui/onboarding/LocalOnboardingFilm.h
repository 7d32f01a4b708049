#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "platform/MediaEngine.h"
#include "ui/onboarding/OnboardingFilmFiles.h"

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class VideoFrameSink;

// Plays the onboarding film silently and in a loop, and publishes its cue: 0 in the opening of each
// loop, 1 from 2.0667 s on. The film decodes on the engine's own threads into the film's own frame
// sink; the engine plays no audio and keeps no screen awake. Every 0.1 s (on the given clock) the
// playback time is read and its cue published when it changed, so a paused film keeps its cue.
// Without the film file there is no engine: the cue stays 0 and nothing plays.
class LocalOnboardingFilm : public QObject
{
    Q_OBJECT

public:
    static constexpr double cueTime = 2.066666666666667;
    static constexpr Clock::Duration observerInterval = clockSeconds(0.1);

    LocalOnboardingFilm(const MediaEngineFactory& engines, std::shared_ptr<Clock> clock,
                        const QString& filmFile = OnboardingFilmFiles::film(), QObject* parent = nullptr);
    ~LocalOnboardingFilm() override;

    // The cue of a playback time: 0 below cueTime, 1 from it on.
    static int cueFor(double seconds);

    // Where the film's frames arrive.
    VideoFrameSink* sink() const { return m_sink.get(); }

    void play();
    void pause();

signals:
    void cueChanged(int cue);

private:
    static QCoro::Task<void> observe(QPointer<LocalOnboardingFilm> self, std::shared_ptr<Clock> clock,
                                     CancellationToken token);
    void observeTime();
    void followEngineState();

    std::shared_ptr<VideoFrameSink> m_sink;
    std::shared_ptr<MediaEngine> m_engine;
    std::optional<CancellationSource> m_observer;
    int m_cue = 0;
    // Whether play() was asked for last.
    bool m_playing = false;
    bool m_failureLogged = false;
};
