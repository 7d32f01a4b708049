#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

// The one frame source of the kit: it repaints the widgets that animate, at most once per frame
// interval, on the injectable clock (so animations step in virtual time in tests), and it stops as
// soon as nothing animates. A widget that animates for as long as it is shown (a looping artwork)
// is a repeating client with a minimum interval of its own, repainted until it is stopped.
class FrameTicker : public QObject
{
    Q_OBJECT
public:
    // 60 frames a second at most.
    static constexpr Clock::Duration frameInterval = clockSeconds(1.0 / 60.0);

    explicit FrameTicker(std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    // Ends the wait for the next frame, so that nothing of the ticker outlives it.
    ~FrameTicker() override;

    // The time animations are read at.
    Clock::Duration now() const { return m_clock->uptime(); }
    // Repaints `widget` every frame until `until` has passed (and once after it).
    void animate(QWidget* widget, Clock::Duration until);
    // Repaints `widget` now and then at most once per `interval` (never more often than once per
    // frame interval) until stop() or its destruction; a second call only changes the interval.
    void run(QWidget* widget, Clock::Duration interval);
    // Ends the repeating repaints of `widget`; its animate() deadline, if any, runs on.
    void stop(QWidget* widget);
    // Whether `widget` is a repeating client.
    bool isRunning(const QWidget* widget) const;
    // Whether frames are being produced.
    bool isRunning() const { return m_running; }
    // Frames produced so far.
    quint64 frames() const { return m_frames; }

signals:
    void frame();

private:
    struct Client
    {
        QPointer<QWidget> widget;
        // animate(): the last deadline asked for.
        Clock::Duration until;
        Clock::Duration interval;
        // The earliest time of its next repaint.
        Clock::Duration due;
        bool repeating;
        // The time of its last repaint by the loop.
        Clock::Duration painted{-1};
    };

    static QCoro::Task<void> loop(QPointer<FrameTicker> self, std::shared_ptr<Clock> clock, CancellationToken token);
    // Makes the frame loop wake by the earliest client's due time, starting it when it is idle.
    void schedule();
    void halt();
    // Repaints the clients that are due; false once none is left.
    bool tick();

    std::shared_ptr<Clock> m_clock;
    std::vector<Client> m_clients;
    bool m_running = false;
    // When the running loop wakes next.
    Clock::Duration m_wakeAt{0};
    // Cancels the running frame loop's wait.
    std::optional<CancellationSource> m_run;
    quint64 m_frames = 0;
};
