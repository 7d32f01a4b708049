#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

// A result that arrives later from a callback (a URL from the browser, a cancel action) and that one
// coroutine awaits. The first settlement wins and later ones are ignored, so a result is delivered
// exactly once. Copies share the same result. The waiter is resumed inside resolve() or fail(), on
// the settling thread: for objects confined to one thread.
template <typename T>
class PendingResult
{
    struct State
    {
        std::optional<T> value;
        std::exception_ptr error;
        bool settled = false;
        std::coroutine_handle<> waiter;
    };

    // Holds a plain pointer: the awaited PendingResult keeps the state alive, and GCC 12 destroys a
    // temporary awaiter twice when await_resume throws, so the awaiter must own nothing.
    struct Awaiter
    {
        State* state;
        bool await_ready() const noexcept { return state->settled; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiter = handle; }
        T await_resume()
        {
            if (state->error) {
                std::rethrow_exception(state->error);
            }
            return std::move(*state->value);
        }
    };

public:
    bool isSettled() const { return m_state->settled; }

    void resolve(T value)
    {
        if (m_state->settled) {
            return;
        }
        m_state->value = std::move(value);
        settle();
    }

    void fail(std::exception_ptr error)
    {
        if (m_state->settled) {
            return;
        }
        m_state->error = std::move(error);
        settle();
    }

    Awaiter operator co_await() const { return Awaiter{m_state.get()}; }

private:
    void settle()
    {
        m_state->settled = true;
        // Keeps the state alive while the waiter runs, even if it drops its own copy.
        const std::shared_ptr<State> keep = m_state;
        if (auto waiter = std::exchange(keep->waiter, {})) {
            waiter.resume();
        }
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
