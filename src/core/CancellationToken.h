#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

// The shared state behind a CancellationSource and its tokens.
class CancellationState : public QObject
{
    Q_OBJECT
public:
    std::atomic<bool> cancelled{false};
signals:
    void cancelRequested();
};

// Shared flag plus signal that asks a long operation to stop.
//
// A default-made token is never cancelled. A CancellationSource hands out tokens that all see its
// cancel(); cancelling is thread-safe and happens once. Observers registered with onCancel() run in
// the thread of their context object, so a coroutine waiting on the UI thread resumes there.
class CancellationToken
{
public:
    CancellationToken() = default;

    bool isCancelled() const;
    // Throws CancellationError when cancelled.
    void throwIfCancelled() const;

    // Calls fn once, in context's thread, when the token is cancelled (at once, queued, when it
    // already is). The returned connection can be disconnected; destroying context also ends it.
    QMetaObject::Connection onCancel(QObject* context, std::function<void()> fn) const;

private:
    friend class CancellationSource;
    using State = CancellationState;
    explicit CancellationToken(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

class CancellationSource
{
public:
    CancellationSource();

    CancellationToken token() const { return CancellationToken(m_state); }
    void cancel();
    bool isCancelled() const { return m_state->cancelled.load(); }

private:
    std::shared_ptr<CancellationState> m_state;
};
