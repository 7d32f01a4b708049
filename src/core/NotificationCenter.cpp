#include "core/NotificationCenter.h"

NotificationCenter::NotificationCenter()
{
    qRegisterMetaType<WrenikRequestFailure>();
}

NotificationCenter& NotificationCenter::instance()
{
    // Made once, thread-safely, and never destroyed, so that a late poster during shutdown still
    // finds it.
    static NotificationCenter* const center = new NotificationCenter();
    return *center;
}
