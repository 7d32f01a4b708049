#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// Where text delivery makes its blocking platform calls (the accessibility tree of another
// application, the display connection): never on the UI thread, and always on one and the same
// thread, which the platform libraries require.
class PlatformCallRunner
{
public:
    virtual ~PlatformCallRunner() = default;

    // Runs the work and resumes the caller on its own thread once it has ended.
    virtual QCoro::Task<void> run(std::function<void()> work) = 0;

    // A thread of its own that never changes for the runner's life.
    static std::shared_ptr<PlatformCallRunner> dedicatedThread();
};
