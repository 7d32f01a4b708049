/*
 * Announces a cancel through an atomic flag and a Qt signal on shared state: the flag answers
 * queries, the signal wakes observers.
 */
#include "core/CancellationToken.h"

#include "core/CancellationError.h"

#include <QTimer>

bool CancellationToken::isCancelled() const
{
    return m_state && m_state->cancelled.load();
}

void CancellationToken::throwIfCancelled() const
{
    if (isCancelled()) {
        throw CancellationError();
    }
}

QMetaObject::Connection CancellationToken::onCancel(QObject* context, std::function<void()> fn) const
{
    if (!m_state) {
        return {};
    }
    // Shared by the copies of `once`, since both the signal and the queued call below may deliver
    // the same cancel.
    auto fired = std::make_shared<std::atomic<bool>>(false);
    auto once = [fired, fn = std::move(fn)] {
        if (!fired->exchange(true)) {
            fn();
        }
    };
    auto connection = QObject::connect(m_state.get(), &State::cancelRequested, context, once);
    // A cancel that raced with the connect above would otherwise be missed.
    if (m_state->cancelled.load()) {
        QMetaObject::invokeMethod(context, once, Qt::QueuedConnection);
    }
    return connection;
}

CancellationSource::CancellationSource() : m_state(std::make_shared<CancellationState>()) {}

void CancellationSource::cancel()
{
    // The flag goes up before the signal, so an observer that connects too late for the signal
    // finds it set.
    if (!m_state->cancelled.exchange(true)) {
        emit m_state->cancelRequested();
    }
}
