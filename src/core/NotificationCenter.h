#pragma once

#include "core/WrenikRequestFailure.h"

#include <QObject>

// The process-wide bus of in-process notifications. Posting is a signal emitted on the poster's
// thread; a receiver on another thread gets it queued to its own thread by the usual connection.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    static NotificationCenter& instance();

signals:
    // The notification "WrenikRequestFailure".
    void wrenikRequestFailure(const WrenikRequestFailure& failure);

private:
    NotificationCenter();
};
