#pragma once

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One operation at a time, shared by every caller that arrives while it runs: the first caller starts
// it, later callers join and receive the same outcome (value or exception). Once it has ended, the
// next caller starts a new one. Callers that stop waiting do not stop the operation. For objects
// confined to one thread (the UI thread), like the rest of the engines.
template <typename T>
class SingleFlight
{
public:
    using Operation = std::function<QCoro::Task<T>()>;

    QCoro::Task<T> run(Operation start)
    {
        std::shared_ptr<Flight> flight = m_current;
        if (!flight) {
            flight = std::make_shared<Flight>();
            m_current = flight;
            drive(flight, std::move(start), m_alive);
        }
        // Named awaitables throughout: GCC 12 destroys a temporary operand of co_await twice.
        Join join{flight};
        co_await join;
        if (flight->error) {
            std::rethrow_exception(flight->error);
        }
        if constexpr (!std::is_void_v<T>) {
            // Through a const reference: QCoro moves from a co_returned non-const lvalue, and every
            // joiner must receive the value, not the first one alone.
            const T& shared = *flight->value;
            co_return shared;
        }
    }

    bool isRunning() const { return m_current != nullptr; }

private:
    struct Flight
    {
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
        std::exception_ptr error;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

    struct Join
    {
        std::shared_ptr<Flight> flight;
        bool await_ready() const noexcept { return flight->done; }
        void await_suspend(std::coroutine_handle<> handle) { flight->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    // Runs the operation to its end, whoever still waits, then wakes the callers in arrival order.
    static QCoro::Task<void> drive(std::shared_ptr<Flight> flight, Operation start, std::weak_ptr<SingleFlight*> owner)
    {
        try {
            auto running = start();
            if constexpr (std::is_void_v<T>) {
                co_await std::move(running);
            } else {
                flight->value = co_await std::move(running);
            }
        } catch (...) {
            flight->error = std::current_exception();
        }
        flight->done = true;
        if (auto self = owner.lock(); self && (*self)->m_current == flight) {
            (*self)->m_current.reset();
        }
        const auto waiters = std::exchange(flight->waiters, {});
        for (auto waiter : waiters) {
            waiter.resume();
        }
    }

    std::shared_ptr<Flight> m_current;
    std::shared_ptr<SingleFlight*> m_alive = std::make_shared<SingleFlight*>(this);
};
