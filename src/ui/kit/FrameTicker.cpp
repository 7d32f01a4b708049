#include "ui/kit/FrameTicker.h"

#include <algorithm>
#include <utility>

FrameTicker::FrameTicker(std::shared_ptr<Clock> clock, QObject* parent) : QObject(parent), m_clock(std::move(clock))
{
    m_clients.reserve(16);
}

FrameTicker::~FrameTicker()
{
    halt();
}

void FrameTicker::animate(QWidget* widget, Clock::Duration until)
{
    if (!widget) {
        return;
    }
    widget->update();
    const auto same = [widget](const Client& client) { return !client.repeating && client.widget == widget; };
    const auto found = std::find_if(m_clients.begin(), m_clients.end(), same);
    if (found != m_clients.end()) {
        found->until = std::max(found->until, until);
    } else {
        m_clients.push_back({widget, until, frameInterval, now() + frameInterval, false});
    }
    schedule();
}

void FrameTicker::run(QWidget* widget, Clock::Duration interval)
{
    if (!widget) {
        return;
    }
    interval = std::max(interval, frameInterval);
    const auto same = [widget](const Client& client) { return client.repeating && client.widget == widget; };
    const auto found = std::find_if(m_clients.begin(), m_clients.end(), same);
    if (found != m_clients.end()) {
        found->due = std::min(found->due, now() + interval);
        found->interval = interval;
    } else {
        widget->update();
        m_clients.push_back({widget, Clock::Duration{0}, interval, now() + interval, true});
    }
    schedule();
}

void FrameTicker::stop(QWidget* widget)
{
    const auto same = [widget](const Client& client) { return client.repeating && client.widget == widget; };
    m_clients.erase(std::remove_if(m_clients.begin(), m_clients.end(), same), m_clients.end());
    if (m_clients.empty()) {
        halt();
    }
}

bool FrameTicker::isRunning(const QWidget* widget) const
{
    return std::any_of(m_clients.begin(), m_clients.end(),
                       [widget](const Client& client) { return client.repeating && client.widget == widget; });
}

void FrameTicker::schedule()
{
    const auto earliest = std::min_element(m_clients.begin(), m_clients.end(),
                                           [](const Client& a, const Client& b) { return a.due < b.due; });
    if (earliest == m_clients.end()) {
        return;
    }
    if (m_running && m_wakeAt <= earliest->due) {
        return;
    }
    // A client due before the loop's wake-up: wait again, for the earlier time.
    halt();
    m_running = true;
    m_wakeAt = earliest->due;
    CancellationSource waiting;
    m_run = waiting;
    loop(QPointer<FrameTicker>(this), m_clock, waiting.token());
}

void FrameTicker::halt()
{
    m_running = false;
    if (m_run) {
        std::exchange(m_run, std::nullopt)->cancel();
    }
}

bool FrameTicker::tick()
{
    const Clock::Duration time = now();
    bool painted = false;
    for (Client& client : m_clients) {
        if (client.widget && client.due <= time) {
            client.widget->update();
            client.due = time + client.interval;
            client.painted = time;
            painted = true;
        }
    }
    // An animation ends with the first frame painted at or after its deadline.
    const auto done = [time](const Client& client) {
        return !client.widget || (!client.repeating && client.until <= time && client.painted == time);
    };
    m_clients.erase(std::remove_if(m_clients.begin(), m_clients.end(), done), m_clients.end());
    if (painted) {
        ++m_frames;
        emit frame();
    }
    const auto earliest = std::min_element(m_clients.begin(), m_clients.end(),
                                           [](const Client& a, const Client& b) { return a.due < b.due; });
    if (earliest != m_clients.end()) {
        m_wakeAt = earliest->due;
    }
    return !m_clients.empty();
}

QCoro::Task<void> FrameTicker::loop(QPointer<FrameTicker> self, std::shared_ptr<Clock> clock, CancellationToken token)
{
    while (true) {
        try {
            const Clock::Duration wait = std::max(Clock::Duration{0}, self->m_wakeAt - clock->uptime());
            auto waiting = clock->sleepFor(wait, token);
            co_await std::move(waiting);
        } catch (...) {
            // Cancelled by the ticker's destruction or by a new wake-up time: the ticker must not be
            // touched any more from here.
            co_return;
        }
        if (!self || token.isCancelled()) {
            co_return;
        }
        if (!self->tick()) {
            self->m_running = false;
            self->m_run.reset();
            co_return;
        }
    }
}
