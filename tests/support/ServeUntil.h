#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <functional>

// Serves events, without moving any clock, until `done` holds; false when it does not within
// `realTimeout`.
inline bool serveUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds realTimeout = std::chrono::seconds(10))
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.hasExpired(realTimeout.count())) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
