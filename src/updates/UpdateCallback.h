#pragma once

#include <functional>
#include <memory>
#include <utility>

// A question the update framework asks the driver, answered at most once. Copies share the one
// question. When the last copy goes away unanswered, the framework hears that it was dropped
// instead, so a question the driver lets go can never leave an update run waiting for ever.
template <typename... Args>
class UpdateCallback
{
public:
    using Answer = std::function<void(Args...)>;
    using Drop = std::function<void()>;

    UpdateCallback() = default;
    UpdateCallback(Answer answer, Drop drop) : m_state(std::make_shared<State>(std::move(answer), std::move(drop))) {}

    // Whether the question still waits for its answer.
    bool isPending() const { return m_state && m_state->answer; }
    explicit operator bool() const { return isPending(); }

    // Answers the question; a question already answered ignores later answers.
    void operator()(Args... args) const
    {
        if (!isPending()) {
            return;
        }
        m_state->drop = nullptr;
        const Answer answer = std::exchange(m_state->answer, nullptr);
        answer(std::move(args)...);
    }

private:
    struct State
    {
        State(Answer a, Drop d) : answer(std::move(a)), drop(std::move(d)) {}
        State(const State&) = delete;
        State& operator=(const State&) = delete;
        ~State()
        {
            if (answer && drop) {
                drop();
            }
        }
        Answer answer;
        Drop drop;
    };
    std::shared_ptr<State> m_state;
};

// The user's choice for a found or ready update. The driver never skips a version: it installs, or
// leaves the update for later.
enum class UpdateChoice
{
    install,
    dismiss,
};

// The reply to "an update was found" and to "the update is ready to install and relaunch".
using UpdateReply = UpdateCallback<UpdateChoice>;
// The driver has shown a result (no update, a failure, an installed update).
using UpdateAcknowledgement = UpdateCallback<>;
// Lets a postponed relaunch go ahead.
using UpdateResume = UpdateCallback<>;

// The answer to the question whether the framework may check for updates by itself.
struct AutomaticCheckPermission
{
    bool automaticChecks = true;
    bool sendSystemProfile = false;
};
using UpdatePermissionReply = UpdateCallback<AutomaticCheckPermission>;
