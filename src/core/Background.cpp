#include "core/Background.h"

#include <QDeadlineTimer>

#include <map>
#include <mutex>
#include <vector>

namespace {

// What finishBeforeExit() ends: the pools that live as long as the process and the workers added.
struct BackgroundWork
{
    std::mutex mutex;
    std::vector<QThreadPool*> pools;
    std::map<std::uint64_t, std::function<void()>> workers;
    std::uint64_t nextKey = 1;
};

// Never destroyed, like the pools it lists: a worker may still be added or removed while the process
// exits.
BackgroundWork& backgroundWork()
{
    static auto* const work = new BackgroundWork();
    return *work;
}

} // namespace

QThreadPool* Background::pool()
{
    static QThreadPool* const instance = makePool(32, 30'000);
    return instance;
}

QThreadPool* Background::makePool(int maxThreadCount, int expiryTimeoutMs)
{
    auto* made = new QThreadPool();
    made->setMaxThreadCount(maxThreadCount);
    made->setExpiryTimeout(expiryTimeoutMs);
    BackgroundWork& work = backgroundWork();
    const std::lock_guard lock(work.mutex);
    work.pools.push_back(made);
    return made;
}

std::uint64_t Background::addWorker(std::function<void()> stop)
{
    BackgroundWork& work = backgroundWork();
    const std::lock_guard lock(work.mutex);
    const std::uint64_t key = work.nextKey++;
    work.workers.emplace(key, std::move(stop));
    return key;
}

void Background::removeWorker(std::uint64_t key)
{
    BackgroundWork& work = backgroundWork();
    const std::lock_guard lock(work.mutex);
    work.workers.erase(key);
}

bool Background::finishBeforeExit(std::optional<std::chrono::milliseconds> limit)
{
    const QDeadlineTimer deadline = limit ? QDeadlineTimer(*limit) : QDeadlineTimer(QDeadlineTimer::Forever);
    BackgroundWork& work = backgroundWork();
    std::map<std::uint64_t, std::function<void()>> workers;
    std::vector<QThreadPool*> pools;
    {
        const std::lock_guard lock(work.mutex);
        workers.swap(work.workers);
        pools = work.pools;
    }
    // Outside the lock: a worker's end may add or remove another.
    for (const auto& [key, stop] : workers) {
        stop();
    }
    pools.push_back(QThreadPool::globalInstance());
    bool finished = true;
    for (QThreadPool* pool : pools) {
        finished = pool->waitForDone(int(deadline.remainingTime())) && finished;
    }
    return finished;
}
