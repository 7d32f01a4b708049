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
//
// The flight under way is kept in a slot that the running operation shares, so the operation may
// outlive this object. Neither copied nor moved: a copy would share the slot and with it the flight.
template <typename T>
class SingleFlight
{
public:
    using Operation = std::function<QCoro::Task<T>()>;

    SingleFlight() = default;
    SingleFlight(const SingleFlight&) = delete;
    SingleFlight& operator=(const SingleFlight&) = delete;
    SingleFlight(SingleFlight&&) = delete;
    SingleFlight& operator=(SingleFlight&&) = delete;

    QCoro::Task<T> run(Operation start)
    {
        std::shared_ptr<Flight> flight = m_slot->current;
        if (!flight) {
            flight = std::make_shared<Flight>();
            m_slot->current = flight;
            drive(flight, std::move(start), m_slot);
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

    bool isRunning() const { return m_slot->current != nullptr; }

private:
    struct Flight
    {
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
        std::exception_ptr error;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

    struct Slot
    {
        std::shared_ptr<Flight> current;
    };

    struct Join
    {
        std::shared_ptr<Flight> flight;
        bool await_ready() const noexcept { return flight->done; }
        void await_suspend(std::coroutine_handle<> handle) { flight->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    // Runs the operation to its end, whoever still waits, then wakes the callers in arrival order.
    static QCoro::Task<void> drive(std::shared_ptr<Flight> flight, Operation start, std::shared_ptr<Slot> slot)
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
        if (slot->current == flight) {
            slot->current.reset();
        }
        const auto waiters = std::exchange(flight->waiters, {});
        for (auto waiter : waiters) {
            waiter.resume();
        }
    }

    std::shared_ptr<Slot> m_slot = std::make_shared<Slot>();
};
