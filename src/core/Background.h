#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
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

    // A pool of the caller's that lives as long as the process (one thread for a library's blocking
    // calls, say): finishBeforeExit() waits for its work too. Never destroyed.
    static QThreadPool* makePool(int maxThreadCount, int expiryTimeoutMs);

    // A worker thread of the caller's, apart from any pool: finishBeforeExit() calls `stop`, which
    // ends the worker's work and joins its thread, unless removeWorker() took it back first. `stop`
    // may be called from any thread and after its worker stopped on its own.
    static std::uint64_t addWorker(std::function<void()> stop);
    static void removeWorker(std::uint64_t key);

    // Ends the process's background work before its exit handlers and static destructors run: they
    // tear down what a worker may still be calling (the TLS and directory libraries under libcurl,
    // say), and a worker that meets them mid-call crashes the process. Stops every added worker,
    // then waits for the work on every pool (this one, those of makePool() and Qt's global pool).
    // Returns false when work still runs after `limit` (none: no limit); then the caller must not
    // run the exit handlers (std::_Exit).
    static bool finishBeforeExit(std::optional<std::chrono::milliseconds> limit = std::nullopt);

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
