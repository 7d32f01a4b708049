/*
 * Turns raw key events into dictation actions. Modifier events drive the DictationGesture, whose
 * start is held back by a cancellable delay, while its other actions go to onAction directly.
 * Ordinary keys are checked for the translate chord, then Escape, and otherwise count as proof
 * that the modifiers were meant for a key combination. m_pending marks a start that has not fired,
 * and together with m_active it decides whether Escape is withheld from the focused window.
 */
#include "dictation/GlobalShortcut.h"

#include <QLoggingCategory>
#include <QMetaObject>

namespace {

Q_LOGGING_CATEGORY(lcShortcut, "app.quibrel.dictation.shortcut")

using Key = KeyEventSource::Key;
using Modifier = KeyEventSource::Modifier;
using Modifiers = KeyEventSource::Modifiers;

} // namespace

GlobalShortcut::GlobalShortcut(std::shared_ptr<KeyEventSource> source, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_clock(std::move(clock))
{
    m_connection = connect(m_source.get(), &KeyEventSource::keyEvent, this, &GlobalShortcut::handle);
}

GlobalShortcut::~GlobalShortcut()
{
    // Disconnected first, so that no key event reaches a half-destroyed object. The source is
    // shared and may live on, so the chords registered with it are released too.
    disconnect(m_connection);
    if (m_pending) {
        m_pending->cancel();
    }
    if (m_escapeSwallowed) {
        m_source->setSwallowed(cancelChord, false);
    }
    m_source->setSwallowed(translateChord, false);
}

void GlobalShortcut::setChoice(ShortcutChoice choice)
{
    m_choice = choice;
    reset();
}

void GlobalShortcut::setActive(bool active)
{
    m_active = active;
    updateEscapeSwallowing();
}

bool GlobalShortcut::supports(ShortcutChoice choice) const
{
    return choice != ShortcutChoice::fn || m_source->reportsKey(Key::fn);
}

bool GlobalShortcut::start()
{
    if (!m_source->start()) {
        return false;
    }
    // Checked only after the source has started, because whether it reports Fn is known only while
    // it watches. On failure stop() undoes that start.
    if (!supports(m_choice)) {
        qCInfo(lcShortcut) << "The keyboard does not report an Fn key to this session; the Fn shortcut is unavailable";
        stop();
        return false;
    }
    m_source->setSwallowed(translateChord, true);
    updateEscapeSwallowing();
    return true;
}

void GlobalShortcut::stop()
{
    reset();
    m_source->setSwallowed(translateChord, false);
    m_source->stop();
}

void GlobalShortcut::reset()
{
    cancelPending();
    clearGesture();
}

void GlobalShortcut::handle(const KeyEventSource::Event& event)
{
    const bool shortcutDown = isShortcutDown(event);
    const Clock::Duration now = m_clock->uptime();

    if (KeyEventSource::isModifier(event.key)) {
        // Each modifier event is a press or a release of the whole shortcut. With controlOption,
        // an event showing Control alone counts as a release, and one showing Control and Alt as a
        // press.
        act(shortcutDown ? m_gesture.press(now) : m_gesture.release(now));
        return;
    }
    if (!event.pressed) {
        return;
    }

    // Leaves Fn out of the comparison but keeps Shift, so Control+Alt+Super+Shift+T does not match
    // the translate chord.
    const Modifiers chordModifiers =
        event.modifiers & (Modifier::control | Modifier::alt | Modifier::super | Modifier::shift);
    if (event.key == translateChord.key && chordModifiers == translateChord.modifiers) {
        // The source keeps this chord from the focused window; during a dictation it does nothing.
        if (m_active) {
            return;
        }
        cancelPending();
        clearGesture();
        QPointer<GlobalShortcut> self(this);
        // Queued, so the callback runs after this handler has returned; self covers the object
        // being destroyed before then.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && self->onTranslateSelection) {
                    self->onTranslateSelection();
                }
            },
            Qt::QueuedConnection);
        return;
    }

    if (event.key == Key::escape) {
        if (m_active || m_pending) {
            // The pending start is dropped before the cancel is reported, so it cannot fire
            // afterwards. With nothing running or pending, Escape has no effect here.
            cancelPending();
            if (onAction) {
                onAction(DictationGesture::Action::cancel);
            }
            reset();
        }
        return;
    }

    // The shortcut's modifiers are in use for an ordinary key combination: the key reaches its window,
    // and this press starts or finishes nothing.
    if (!shortcutDown) {
        return;
    }
    // The key came within the start delay, as with Control+Alt+A: the start is dropped and the
    // gesture emptied, so the coming release finishes nothing.
    if (m_pending) {
        cancelPending();
        m_gesture.pressed = false;
        m_gesture.latched = false;
        m_gesture.lastTap.reset();
        m_gesture.finishOnRelease = false;
    } else if (m_gesture.latched) {
        // The recording goes on, but this press will not finish it.
        m_gesture.pressed = false;
        m_gesture.lastTap.reset();
        m_gesture.finishOnRelease = false;
    }
}

bool GlobalShortcut::isShortcutDown(const KeyEventSource::Event& event) const
{
    switch (m_choice) {
    case ShortcutChoice::controlOption:
        return event.modifiers.testFlag(Modifier::control) && event.modifiers.testFlag(Modifier::alt);
    case ShortcutChoice::fn:
        return event.modifiers.testFlag(Modifier::fn);
    case ShortcutChoice::rightOption:
        // The Alt flag does not tell left from right, so a press has to come from the right key
        // itself. Once pressed, the shortcut stays down through other keys' events as long as Alt
        // is held.
        return event.modifiers.testFlag(Modifier::alt) && (event.key == Key::rightAlt || m_gesture.pressed);
    }
    return false;
}

void GlobalShortcut::act(std::optional<DictationGesture::Action> action)
{
    if (!action) {
        return;
    }
    if (*action == DictationGesture::Action::start) {
        scheduleStart();
        return;
    }
    // A release after 100 ms ends here without reaching onAction; one after 250 ms finds m_pending
    // empty, since the start fired at 180 ms, and is passed on.
    if (m_pending) {
        // Released before the start fired: too short to have started anything.
        cancelPending();
        return;
    }
    if (onAction) {
        onAction(*action);
    }
}

void GlobalShortcut::scheduleStart()
{
    cancelPending();
    CancellationSource pending;
    m_pending = pending;
    updateEscapeSwallowing();
    // The coroutine gets its own copy of the source, so it can still see the cancellation after
    // m_pending has been emptied or replaced by a newer press.
    startAfterDelay(QPointer<GlobalShortcut>(this), m_clock, pending);
}

QCoro::Task<void> GlobalShortcut::startAfterDelay(QPointer<GlobalShortcut> self, std::shared_ptr<Clock> clock,
                                                  CancellationSource pending)
{
    try {
        auto waiting = clock->sleepFor(startDelay, pending.token());
        co_await std::move(waiting);
    } catch (...) {
        // Cancelled: released too soon, Escape, another key, a reset or a new press.
    }
    if (!self || pending.isCancelled()) {
        co_return;
    }
    // Emptied before the start is reported; otherwise the release that follows would be taken for
    // one that came too early.
    self->m_pending.reset();
    self->updateEscapeSwallowing();
    if (self->onAction) {
        self->onAction(DictationGesture::Action::start);
    }
}

void GlobalShortcut::cancelPending()
{
    if (!m_pending) {
        return;
    }
    m_pending->cancel();
    m_pending.reset();
    updateEscapeSwallowing();
}

void GlobalShortcut::clearGesture()
{
    m_gesture.pressed = false;
    m_gesture.latched = false;
    m_gesture.finishOnRelease = false;
    m_gesture.lastTap.reset();
}

void GlobalShortcut::updateEscapeSwallowing()
{
    const bool wanted = m_active || m_pending.has_value();
    // Tells the source only about changes, so callers may call this after any step that could
    // affect m_active or m_pending.
    if (wanted == m_escapeSwallowed) {
        return;
    }
    m_escapeSwallowed = wanted;
    m_source->setSwallowed(cancelChord, wanted);
}
