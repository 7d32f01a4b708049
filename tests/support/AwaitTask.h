#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Runs a task to its end in a nested event loop and returns its value, or rethrows its exception.
// (QCoro::waitFor alone never returns when the task throws.)
template <typename T>
T awaitTask(QCoro::Task<T>&& task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto settle = [&]() -> QCoro::Task<void> {
            try {
                co_await std::move(task);
            } catch (...) {
                error = std::current_exception();
            }
        };
        QCoro::waitFor(settle());
        if (error) {
            std::rethrow_exception(error);
        }
    } else {
        std::optional<T> value;
        auto settle = [&]() -> QCoro::Task<void> {
            try {
                value.emplace(co_await std::move(task));
            } catch (...) {
                error = std::current_exception();
            }
        };
        QCoro::waitFor(settle());
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*value);
    }
}
