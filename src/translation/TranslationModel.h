#pragma once

#include <QObject>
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

    // Applies the user's translation preferences and history (none: no user); resets the session.
    void configure(std::optional<QUuid> userId, bool fixture);

    // Starts a session of the current mode unless canStart refuses; true when it started.
    bool start();
    // Ends the running session, paused or for good.
    QCoro::Task<void> stop(bool pause);

signals:
    // Any state the views show has changed.
    void changed();

private:
    void setState(State state);

    State m_state = State::idle;
    std::optional<QUuid> m_user;
};
