#pragma once

#include "core/TranslationMode.h"

#include <QObject>
#include <QUrl>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The translation sessions of the application, as far as the central model drives them so far:
// their state, the start predicate the central model installs, and the user whose preferences and
// history apply. The live sessions themselves come with the translation engine.
class TranslationModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY changed)

public:
    enum class State
    {
        idle,
        preparing,
        running,
        paused,
        stopping,
        failed,
    };
    Q_ENUM(State)

    explicit TranslationModel(QObject* parent = nullptr);
    ~TranslationModel() override;

    State state() const { return m_state; }
    // A session is being prepared, runs or is being stopped.
    bool isActive() const;

    // Asked before a session opens or starts; a session does not start while it answers false.
    std::function<bool()> canStart;

    // Installed by the application delegate: the floating overlay's content or visibility changed;
    // the media wants or leaves full screen; the user asks for the session's own page.
    std::function<void()> overlayChanged;
    std::function<void()> fullScreenChanged;
    std::function<void()> showWorkspace;

    // The kind of session, and for media the file and whether it has a picture.
    TranslationMode mode() const { return m_mode; }
    const std::optional<QUrl>& fileURL() const { return m_fileURL; }
    bool mediaHasVideo() const { return m_mediaHasVideo; }
    void setMode(TranslationMode mode, std::optional<QUrl> fileURL = std::nullopt, bool hasVideo = false);
    // The floating subtitles (or mini player) are wanted on screen.
    bool overlayVisible() const { return m_overlayVisible; }
    void setOverlayVisible(bool visible);

    // Applies the user's translation preferences and history (none: no user); resets the session.
    void configure(std::optional<QUuid> userId, bool fixture);

    // Starts a session of the current mode unless canStart refuses; true when it started.
    bool start();
    // Ends the running session, paused or for good.
    QCoro::Task<void> stop(bool pause);

    // Moves the session on; the session engine drives it.
    void setState(State state);

signals:
    // Any state the views show has changed.
    void changed();

private:
    void callOverlayChanged() const;

    State m_state = State::idle;
    TranslationMode m_mode = TranslationMode::microphone;
    std::optional<QUrl> m_fileURL;
    bool m_mediaHasVideo = false;
    bool m_overlayVisible = false;
    std::optional<QUuid> m_user;
};
