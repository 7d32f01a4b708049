/*
 * Checks what asynchronous code here rests on: work on pool threads and its end before exit,
 * sleeps on a virtual and on the real clock, cancellation, the count of audio captures, and errors
 * held in exception pointers. The coroutine tests start a task and then drive it from their own
 * thread: QCoro::waitFor runs the event loop until the task ends, while the virtual clock moves
 * only when a test advances it.
 */
#include "core/AudioCaptureActivity.h"
#include "core/Background.h"
#include "core/CancellationError.h"
#include "core/ErrorAs.h"
#include "core/InputFailure.h"
#include "core/SystemClock.h"
#include "core/URLError.h"
#include "support/VirtualClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(BackgroundRun, EventLoopKeepsServingWhileWorkBlocks)
{
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // At 5 ms, about 30 ticks fit into the 150 ms of work; asking for only 5 leaves room for a
    // busy machine.
    ticker.start(5);

    const Qt::HANDLE uiThread = QThread::currentThreadId();
    // The coroutine keeps a pointer to its lambda: the lambda must outlive it.
    auto body = [&]() -> QCoro::Task<Qt::HANDLE> {
        auto working = Background::run([] {
            std::this_thread::sleep_for(150ms);
            return QThread::currentThreadId();
        });
        co_return co_await std::move(working);
    };
    auto task = body();
    // Waiting runs an event loop on this thread, which serves the ticker and later resumes the
    // coroutine.
    const Qt::HANDLE workerThread = QCoro::waitFor(task);

    EXPECT_NE(workerThread, uiThread);
    EXPECT_GE(ticks, 5) << "the UI thread stalled while the work ran";
}

TEST(BackgroundRun, RethrowsTheWorksErrorInTheAwaitingCoroutine)
{
    // The lambda itself is gone after this statement. It captures nothing, so the coroutine has no
    // need of it when it resumes.
    auto task = []() -> QCoro::Task<QString> {
        try {
            auto working = Background::run([] { throw InputFailure(QStringLiteral("INPUT_STORAGE_UNAVAILABLE")); });
            co_await std::move(working);
        } catch (const InputFailure& failure) {
            co_return failure.effectiveCode().value_or(QString());
        }
        co_return QString();
    }();
    EXPECT_EQ(QCoro::waitFor(task), QStringLiteral("INPUT_STORAGE_UNAVAILABLE"));
}

TEST(BackgroundRun, ResumesOnTheAwaitingThread)
{
    auto task = []() -> QCoro::Task<Qt::HANDLE> {
        auto working = Background::run([] { return 1; });
        co_await std::move(working);
        // Read after the await, so this is the thread the coroutine resumed on, not the one that
        // did the work.
        co_return QThread::currentThreadId();
    }();
    EXPECT_EQ(QCoro::waitFor(task), QThread::currentThreadId());
}

// Before the process exits, the added workers are stopped first and then the work on every pool has
// ended: here the pools' work waits for what a worker's stop lets go. A worker taken back is left
// alone, and work that will not end is reported instead of waited for without end.
TEST(BackgroundFinish, StopsTheWorkersThenWaitsForEveryPool)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::atomic<int> ended{0};
    const auto waitForRelease = [&] {
        std::unique_lock lock(mutex);
        // The condition is tested before waiting, so work that starts only after the release does
        // not block.
        changed.wait(lock, [&] { return released; });
        ++ended;
    };
    QThreadPool* own = Background::makePool(1, -1);
    // One blocked piece of work on each of the three pools, which is why three must have ended
    // below.
    for (QThreadPool* pool : {Background::pool(), own, QThreadPool::globalInstance()}) {
        pool->start(waitForRelease);
    }
    bool takenBackStopped = false;
    const std::uint64_t takenBack = Background::addWorker([&] { takenBackStopped = true; });
    Background::addWorker([&] {
        // Still blocked: nothing waited for the pools before the workers were stopped.
        EXPECT_FALSE(Background::finishBeforeExit(0ms));
        // Setting the flag under the mutex keeps a waiter from missing the change between its test
        // and its wait.
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    });
    // Done before the finish below, so this worker's stop must not be called.
    Background::removeWorker(takenBack);

    // Ten seconds is only the upper limit; the wait ends as soon as the released work is done.
    EXPECT_TRUE(Background::finishBeforeExit(10s));
    EXPECT_EQ(ended.load(), 3);
    EXPECT_FALSE(takenBackStopped);
}

TEST(VirtualClockSleep, LongSleepsFinishInVirtualTime)
{
    VirtualClock clock;
    std::vector<int> order;
    auto sleeper = [&](Clock::Duration d, int id) -> QCoro::Task<void> {
        auto sleeping = clock.sleepFor(d);
        co_await std::move(sleeping);
        order.push_back(id);
    };
    const auto start = clock.continuous();
    auto a = sleeper(3540s, 1);
    auto b = sleeper(60s, 2);
    // A QCoro task runs at once up to its first suspension, so both sleeps are already registered.
    EXPECT_EQ(clock.pendingSleepers(), 2);
    clock.advance(59s);
    EXPECT_TRUE(order.empty());
    // 59 s and 1 s reach the second sleeper's 60 s exactly, so a deadline that is just met counts
    // as over.
    clock.advance(1s);
    EXPECT_EQ(order, std::vector<int>{2});
    // The clock now stands at 3660 s, past the first sleeper's 3540 s.
    clock.advance(3600s);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_EQ(clock.continuous() - start, 3660s);
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST(VirtualClockSleep, SleeperSeesItsOwnDeadlineAsNow)
{
    VirtualClock clock;
    std::optional<Clock::Duration> wokeAt;
    // The coroutine keeps a pointer to its lambda: the lambda must outlive it.
    auto body = [&]() -> QCoro::Task<void> {
        auto sleeping = clock.sleepFor(10s);
        co_await std::move(sleeping);
        wokeAt = clock.continuous();
    };
    auto task = body();
    // The sleep has begun, but virtual time has not moved since, so this is also the moment it
    // started.
    const auto start = clock.continuous();
    clock.advance(25s);
    ASSERT_TRUE(wokeAt);
    // The clock stops at each deadline on its way: the sleeper wakes at 10 s, not at the 25 s the
    // advance ends on.
    EXPECT_EQ(*wokeAt - start, 10s);
}

TEST(VirtualClockSleep, MachineSleepMovesContinuousButNotUptime)
{
    VirtualClock clock;
    // All three readings are taken first, so that the checks depend on the differences and not on
    // where the virtual clock starts.
    const auto uptime = clock.uptime();
    const auto continuous = clock.continuous();
    const auto wall = clock.now();
    clock.sleepMachine(120s);
    EXPECT_EQ(clock.uptime(), uptime);
    EXPECT_EQ(clock.continuous() - continuous, 120s);
    EXPECT_EQ(wall.secsTo(clock.now()), 120);
}

TEST(VirtualClockSleep, CancellationEndsTheSleepWithCancellationError)
{
    VirtualClock clock;
    CancellationSource source;
    bool cancelled = false;
    // The coroutine keeps a pointer to its lambda: the lambda must outlive it.
    auto body = [&]() -> QCoro::Task<void> {
        try {
            auto sleeping = clock.sleepFor(3540s, source.token());
            co_await std::move(sleeping);
        } catch (const CancellationError&) {
            cancelled = true;
        }
    };
    auto task = body();
    source.cancel();
    // Lets the event loop deliver the cancellation. Virtual time is never advanced here, so the
    // sleep cannot have ended by its deadline.
    QCoreApplication::processEvents();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST(SystemClockSleep, SleepsAndCanBeCancelled)
{
    SystemClock clock;
    QElapsedTimer elapsed;
    elapsed.start();
    QCoro::waitFor(clock.sleepFor(30ms));
    // The timer counts whole milliseconds, so one is allowed for rounding.
    EXPECT_GE(elapsed.elapsed(), 29);

    CancellationSource source;
    // Fires only inside the waitFor below, whose event loop serves the timer while the sleep is
    // pending.
    QTimer::singleShot(10, [&] { source.cancel(); });
    elapsed.restart();
    // The coroutine keeps a pointer to its lambda: the lambda must outlive it.
    auto body = [&]() -> QCoro::Task<bool> {
        try {
            auto sleeping = clock.sleepFor(60s, source.token());
            co_await std::move(sleeping);
        } catch (const CancellationError&) {
            co_return true;
        }
        co_return false;
    };
    auto task = body();
    EXPECT_TRUE(QCoro::waitFor(task));
    // Far above the 10 ms until the cancellation and far below the 60 s of the sleep, so a slow
    // machine passes and a sleep that ran on does not.
    EXPECT_LT(elapsed.elapsed(), 5000);
}

// Counted once the objects waiting for deletion are gone, so that earlier work does not count.
qsizetype openDescriptors()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Descriptors of sockets and the like are links to no real file, which QDir lists only with
    // the System filter. The descriptor that reads the folder is counted on both occasions and so
    // cancels out.
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

TEST(SystemClockSleep, FinishedAndCancelledSleepsLeaveNoDescriptorOpen)
{
    SystemClock clock;
    const qsizetype before = openDescriptors();
    // Each round ends one sleep by time and one by cancellation; repeating them makes even an
    // occasional leak likely to show.
    for (int round = 0; round < 20; ++round) {
        QCoro::waitFor(clock.sleepFor(1500us));
        CancellationSource source;
        QTimer::singleShot(1, [&] { source.cancel(); });
        // The coroutine keeps a pointer to its lambda: the lambda must outlive it.
        auto body = [&]() -> QCoro::Task<void> {
            try {
                auto sleeping = clock.sleepFor(60s, source.token());
                co_await std::move(sleeping);
            } catch (const CancellationError&) {
            }
        };
        auto task = body();
        QCoro::waitFor(task);
    }
    // The count first deletes what the sleeps left to deleteLater, so only descriptors that are
    // still held can make a difference.
    EXPECT_EQ(openDescriptors(), before);
}

TEST(CancellationTokens, DefaultTokenNeverCancelsAndSourceCancelsOnce)
{
    EXPECT_FALSE(CancellationToken().isCancelled());
    EXPECT_NO_THROW(CancellationToken().throwIfCancelled());
    CancellationSource source;
    const auto token = source.token();
    QObject context;
    int calls = 0;
    token.onCancel(&context, [&] { ++calls; });
    source.cancel();
    source.cancel();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_THROW(token.throwIfCancelled(), CancellationError);
    // No event loop has run since the cancel, so on the context's own thread the observer is
    // called within cancel() itself.
    EXPECT_EQ(calls, 1);
    // Registering after the fact still gets called, once, from the event loop.
    int late = 0;
    token.onCancel(&context, [&] { ++late; });
    QCoreApplication::processEvents();
    EXPECT_EQ(late, 1);
}

TEST(CancellationTokens, CancelFromAnotherThreadRunsObserverOnItsContextThread)
{
    CancellationSource source;
    QObject context;
    Qt::HANDLE observedOn = nullptr;
    source.token().onCancel(&context, [&] { observedOn = QThread::currentThreadId(); });
    // Joined first, so cancel() has returned before this thread handles events; the observer then
    // has to arrive through the event loop.
    std::thread([&] { source.cancel(); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(observedOn, QThread::currentThreadId());
}

TEST(AudioCaptureActivityCount, ActiveWhileAnyTokenLives)
{
    // The count is shared by the whole process, so this also needs earlier tests to have left no
    // capture alive.
    EXPECT_FALSE(AudioCaptureActivity::isActive());
    auto first = std::make_unique<AudioCaptureActivity>();
    EXPECT_TRUE(AudioCaptureActivity::isActive());
    auto second = std::make_unique<AudioCaptureActivity>();
    first.reset();
    // A plain on/off flag would fail here: the first token's end must not hide the second.
    EXPECT_TRUE(AudioCaptureActivity::isActive());
    second.reset();
    EXPECT_FALSE(AudioCaptureActivity::isActive());
}

// The error is held as an exception pointer, so that unrelated types, and no error at all, fit
// into one table.
struct StopCase
{
    const char* name;
    std::exception_ptr error;
    bool stopped;
};

class StoppedWork : public ::testing::TestWithParam<StopCase>
{
};

TEST_P(StoppedWork, OnlyACancellationOrACancelledTransferIsAStop)
{
    EXPECT_EQ(isCancellation(GetParam().error), GetParam().stopped);
}

// The two URLError rows differ only in their code, so the type alone must not decide; a null
// pointer is no stop either.
INSTANTIATE_TEST_SUITE_P(
    Errors, StoppedWork,
    ::testing::Values(StopCase{"CancellationError", std::make_exception_ptr(CancellationError()), true},
                      StopCase{"CancelledTransfer", std::make_exception_ptr(URLError(URLError::cancelled)), true},
                      StopCase{"TimedOutTransfer", std::make_exception_ptr(URLError(URLError::timedOut)), false},
                      StopCase{"ServiceFailure",
                               std::make_exception_ptr(InputFailure(QStringLiteral("INPUT_REQUEST_FAILED"))), false},
                      StopCase{"Nothing", nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorAs, ReadsTheHeldErrorOnlyAsItsOwnTypeOrABase)
{
    const std::exception_ptr timedOut = std::make_exception_ptr(URLError(URLError::timedOut));
    ASSERT_TRUE(errorAs<URLError>(timedOut).has_value());
    EXPECT_EQ(errorAs<URLError>(timedOut)->code, URLError::timedOut);
    EXPECT_FALSE(errorAs<InputFailure>(timedOut).has_value());
    // Asking for the base class also finds the error, as a catch clause for that base would.
    EXPECT_TRUE(errorAs<std::exception>(timedOut).has_value());
    EXPECT_FALSE(errorAs<URLError>(nullptr).has_value());
    // Something thrown that is no exception class must give no value instead of escaping from
    // errorAs.
    EXPECT_FALSE(errorAs<URLError>(std::make_exception_ptr(42)).has_value());
}

} // namespace
