/*
 * Counts the live tokens of the process under one mutex: each constructor adds one, each
 * destructor takes one away, and capture counts as active while the total is above zero.
 */
#include "core/AudioCaptureActivity.h"

#include <cstdint>
#include <mutex>

namespace {
struct Register
{
    std::mutex lock;
    std::int64_t live = 0;
};

Register& activity()
{
    static Register instance; // thread-safe one-time initialisation
    return instance;
}
} // namespace

AudioCaptureActivity::AudioCaptureActivity()
{
    std::lock_guard guard(activity().lock);
    ++activity().live;
}

AudioCaptureActivity::~AudioCaptureActivity()
{
    std::lock_guard guard(activity().lock);
    --activity().live;
}

bool AudioCaptureActivity::isActive()
{
    std::lock_guard guard(activity().lock);
    return activity().live > 0;
}
