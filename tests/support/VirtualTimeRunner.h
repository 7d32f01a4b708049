#pragma once

#include "support/VirtualClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Runs a task to its end on this thread's event loop while moving `clock` forward whenever the task
// (or anything else) sleeps on it: network replies and queued events are served in real time,
// sleeps pass in virtual time. Returns the task's value or rethrows its exception; fails the test
// run with std::runtime_error when the task is still running after `realTimeout`.
template <typename T>
T runInVirtualTime(QCoro::Task<T> task, VirtualClock& clock,
                   std::chrono::milliseconds realTimeout = std::chrono::seconds(20))
{
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    auto settle = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
            } else {
                value.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto settling = settle();
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done) {
        if (elapsed.hasExpired(realTimeout.count())) {
            throw std::runtime_error("task still running in virtual time");
        }
        // Every event already queued is served before the clock moves: processEvents returns as soon
        // as nothing is pending, and the bound only matters under load, where a short one would let
        // virtual time pass before an answer already posted has been handled.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        if (done) {
            break;
        }
        if (const auto next = clock.nextDeadline()) {
            clock.advance(std::max(*next - clock.continuous(), Clock::Duration::zero()));
        } else {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
    }
    if (error) {
        std::rethrow_exception(error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*value);
    }
}
