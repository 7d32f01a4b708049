#pragma once

#include <QObject>
#include <QTest>

// Serves this thread's events until everything posted to it before the call (queued signals,
// results handed back from other threads) has been handled: posted events run in the order they
// were posted, so a marker posted now runs after them. False when the marker does not run within
// `timeoutMs`. For tests that check that such a delivery changed nothing.
inline bool servePostedEvents(int timeoutMs = 5000)
{
    bool reached = false;
    QObject context;
    QMetaObject::invokeMethod(
        &context, [&reached] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&reached] { return reached; }, timeoutMs);
}
