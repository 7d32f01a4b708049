/*
 * Drives a media engine that decodes into a frame sink and turns its playback time into a cue
 * signal. The constructor sets up the engine and starts a polling coroutine, which runs until the
 * destructor cancels it. Engine state changes arrive separately and handle failure and restart.
 * The observer exists only when an engine does.
 */
#include "ui/onboarding/LocalOnboardingFilm.h"

#include "translation/VideoFrameSink.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

namespace {
Q_LOGGING_CATEGORY(lcFilm, "app.quibrel.onboarding.film")
}

LocalOnboardingFilm::LocalOnboardingFilm(const MediaEngineFactory& engines, std::shared_ptr<Clock> clock,
                                         const QString& filmFile, QObject* parent)
    : QObject(parent), m_sink(std::make_shared<VideoFrameSink>())
{
    // Returning early leaves m_engine and m_observer empty, which play(), pause() and the
    // destructor check for.
    if (filmFile.isEmpty() || !QFileInfo(filmFile).isFile() || !engines) {
        return;
    }
    m_engine = engines();
    if (!m_engine) {
        return;
    }
    m_engine->setMedia(QUrl::fromLocalFile(filmFile));
    // Silent, repeating without end, and never holding the screen saver off.
    for (const char* option : {":no-audio", ":input-repeat=65535", ":no-disable-screensaver"}) {
        m_engine->addMediaOption(QString::fromLatin1(option));
    }
    m_engine->setDrawingSurface(m_sink);
    connect(m_engine.get(), &MediaEngine::stateChanged, this, &LocalOnboardingFilm::followEngineState);
    m_observer.emplace();
    observe(QPointer<LocalOnboardingFilm>(this), std::move(clock), m_observer->token());
}

LocalOnboardingFilm::~LocalOnboardingFilm()
{
    if (m_observer) {
        // Polling is cancelled before the engine is wound down. Disconnecting next keeps the state
        // change from pause() from calling back into an object being destroyed.
        m_observer->cancel();
    }
    if (m_engine) {
        disconnect(m_engine.get(), nullptr, this, nullptr);
        m_engine->pause();
        m_engine->setDrawingSurface(nullptr);
    }
}

int LocalOnboardingFilm::cueFor(double seconds)
{
    return seconds < cueTime ? 0 : 1;
}

void LocalOnboardingFilm::play()
{
    m_playing = true;
    if (m_engine && !m_engine->isPlaying()) {
        m_engine->play();
    }
}

void LocalOnboardingFilm::pause()
{
    m_playing = false;
    if (m_engine) {
        m_engine->pause();
    }
}

// Static, with parameters by value, so the coroutine's frame owns them and does not depend on the
// object staying alive across a wait.
QCoro::Task<void> LocalOnboardingFilm::observe(QPointer<LocalOnboardingFilm> self, std::shared_ptr<Clock> clock,
                                               CancellationToken token)
{
    while (true) {
        try {
            auto waiting = clock->sleepFor(observerInterval, token);
            co_await std::move(waiting);
        } catch (...) {
            // Cancelled: the film is going away and must not be touched.
            co_return;
        }
        // Checked again after each wait, as the film may have been destroyed while the coroutine
        // was suspended.
        if (!self || token.isCancelled()) {
            co_return;
        }
        self->observeTime();
    }
}

void LocalOnboardingFilm::observeTime()
{
    const std::int64_t milliseconds = m_engine->time();
    // A negative time leaves the last cue standing.
    if (milliseconds < 0) {
        return;
    }
    // 2066 ms still gives cue 0 and 2067 ms gives cue 1.
    const int next = cueFor(double(milliseconds) / 1000.0);
    if (next == m_cue) {
        return;
    }
    m_cue = next;
    emit cueChanged(m_cue);
}

void LocalOnboardingFilm::followEngineState()
{
    const int state = m_engine->state();
    if (state == MediaEngine::stateError) {
        // Logged once per object, however often the error state is reported.
        if (!m_failureLogged) {
            m_failureLogged = true;
            qCWarning(lcFilm, "the onboarding film could not be played; its poster stays");
        }
        return;
    }
    // An engine that ends in spite of the repeat option starts the film again.
    if (state == MediaEngine::stateEnded && m_playing) {
        m_engine->setTime(0);
        m_engine->play();
    }
}
