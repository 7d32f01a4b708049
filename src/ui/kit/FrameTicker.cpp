#include "ui/kit/FrameTicker.h"

#include <algorithm>

FrameTicker::FrameTicker(std::shared_ptr<Clock> clock, QObject* parent) : QObject(parent), m_clock(std::move(clock))
{
    m_clients.reserve(16);
}

void FrameTicker::animate(QWidget* widget, Clock::Duration until)
{
    if (!widget) {
        return;
    }
    widget->update();
    const auto same = [widget](const Client& client) { return client.widget == widget; };
    const auto found = std::find_if(m_clients.begin(), m_clients.end(), same);
    if (found != m_clients.end()) {
        found->until = std::max(found->until, until);
    } else {
        m_clients.push_back({widget, until});
    }
    if (!m_running) {
        m_running = true;
        run(QPointer<FrameTicker>(this), m_clock);
    }
}

bool FrameTicker::tick()
{
    const Clock::Duration time = now();
    ++m_frames;
    for (const Client& client : m_clients) {
        if (client.widget) {
            client.widget->update();
        }
    }
    const auto done = [time](const Client& client) { return !client.widget || client.until <= time; };
    m_clients.erase(std::remove_if(m_clients.begin(), m_clients.end(), done), m_clients.end());
    emit frame();
    return !m_clients.empty();
}

QCoro::Task<void> FrameTicker::run(QPointer<FrameTicker> self, std::shared_ptr<Clock> clock)
{
    while (true) {
        auto waiting = clock->sleepFor(frameInterval);
        co_await std::move(waiting);
        if (!self) {
            co_return;
        }
        if (!self->tick()) {
            self->m_running = false;
            co_return;
        }
    }
}
