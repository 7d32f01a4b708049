#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Runs blocking work (file I/O, lock waits, keyring calls, decoding) off the UI thread and lets a
// coroutine await its result without blocking the event loop. An exception thrown by the work is
// rethrown in the awaiting coroutine, on its own thread.
class Background
{
public:
    // A pool of its own: lock waits may block for long, and must not starve QtConcurrent users.
    static QThreadPool* pool();

    template <typename Fn>
    static QCoro::Task<std::invoke_result_t<Fn>> run(Fn fn)
    {
        return run(pool(), std::move(fn));
    }

    // The same on a pool of the caller's: a pool of one thread runs the work of its callers one at a
    // time, in the order they asked. The pool must outlive the work.
    template <typename Fn>
    static QCoro::Task<std::invoke_result_t<Fn>> run(QThreadPool* pool, Fn fn)
    {
        using Result = std::invoke_result_t<Fn>;
        if constexpr (std::is_void_v<Result>) {
            auto future = QtConcurrent::run(pool, [fn = std::move(fn)]() mutable -> std::exception_ptr {
                try {
                    fn();
                    return nullptr;
                } catch (...) {
                    return std::current_exception();
                }
            });
            const std::exception_ptr error = co_await future;
            if (error) {
                std::rethrow_exception(error);
            }
        } else {
            using Outcome = std::pair<std::optional<Result>, std::exception_ptr>;
            auto future = QtConcurrent::run(pool, [fn = std::move(fn)]() mutable -> Outcome {
                try {
                    return {std::optional<Result>(fn()), nullptr};
                } catch (...) {
                    return {std::nullopt, std::current_exception()};
                }
            });
            Outcome outcome = co_await future;
            if (outcome.second) {
                std::rethrow_exception(outcome.second);
            }
            co_return std::move(*outcome.first);
        }
    }
};
