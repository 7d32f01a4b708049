#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "dictation/DictationGesture.h"
#include "dictation/ShortcutChoice.h"
#include "platform/KeyEventSource.h"

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// Starts, finishes and cancels voice input from any application: watches the session's keyboard for
// the chosen shortcut and turns its presses and releases into hold-to-talk and double-tap-to-latch.
// Escape cancels a dictation that runs or is about to start; Control+Alt+Super+T asks for the
// selected text to be translated instead.
//
// A press starts nothing at once: the start follows 0.18 s later, so that the shortcut's modifiers
// can still be used for an ordinary key combination (Control+Alt+A) without starting a dictation.
//
// Lives on the UI thread, like the model that owns it.
class GlobalShortcut : public QObject
{
    Q_OBJECT
public:
    // From the press to the start.
    static constexpr Clock::Duration startDelay = std::chrono::milliseconds(180);
    // Control+Alt+Super+T, Shift not held: translate the selection.
    static constexpr KeyEventSource::Chord translateChord{
        KeyEventSource::Key::t, KeyEventSource::Modifiers(KeyEventSource::Modifier::control) |
                                    KeyEventSource::Modifier::alt | KeyEventSource::Modifier::super};
    // Escape whatever modifiers are held (the shortcut's own are, while a start is pending).
    static constexpr KeyEventSource::Chord cancelChord{KeyEventSource::Key::escape, {}, true};

    GlobalShortcut(std::shared_ptr<KeyEventSource> source, std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    ~GlobalShortcut() override;

    // The model's handleShortcutAction: start once the delayed start fires, finish on release,
    // cancel on Escape.
    std::function<void(DictationGesture::Action)> onAction;
    // The model's translateSelection; called later from the event loop, never inside the key handler.
    std::function<void()> onTranslateSelection;

    ShortcutChoice choice() const { return m_choice; }
    // Every assignment resets the gesture (and so drops a pending start).
    void setChoice(ShortcutChoice choice);

    // Set by the model while a dictation is in progress.
    bool active() const { return m_active; }
    void setActive(bool active);

    const DictationGesture& gesture() const { return m_gesture; }
    // A start that has not fired yet.
    bool isStartPending() const { return m_pending.has_value(); }

    // Whether the keyboard gives the shortcut at all: Fn only where it reports that key, which is
    // known while the keyboard is watched (not watched: Fn counts as missing).
    bool supports(ShortcutChoice choice) const;

    // Starts watching the keyboard; true when it is watched. False when this session's keyboard cannot
    // be watched, or when the chosen key is Fn and the keyboard does not report it.
    bool start();
    // Resets the gesture and stops watching.
    void stop();
    // Drops a pending start and empties the gesture.
    void reset();

private:
    void handle(const KeyEventSource::Event& event);
    bool isShortcutDown(const KeyEventSource::Event& event) const;
    void act(std::optional<DictationGesture::Action> action);
    void scheduleStart();
    void cancelPending();
    void clearGesture();
    // Escape is kept from the focused window only while it cancels something.
    void updateEscapeSwallowing();
    static QCoro::Task<void> startAfterDelay(QPointer<GlobalShortcut> self, std::shared_ptr<Clock> clock,
                                             CancellationSource pending);

    std::shared_ptr<KeyEventSource> m_source;
    std::shared_ptr<Clock> m_clock;
    ShortcutChoice m_choice = ShortcutChoice::controlOption;
    bool m_active = false;
    DictationGesture m_gesture;
    std::optional<CancellationSource> m_pending;
    bool m_escapeSwallowed = false;
    QMetaObject::Connection m_connection;
};
