/*
 * Checks the two ways of holding a lock file: withFileLock, which blocks its thread until it can
 * run the work, and InputFileLease, which a coroutine awaits with a time limit and a cancellation
 * token and which holds the lock until dropped. Most lease tests advance a virtual clock to drive
 * the retries; the later ones use real time, mostly against a helper process. OtherHolder competes
 * for the same lock through its own descriptor and also serves as the probe behind isFree. Since
 * probing creates the file, tests that no attempt was made check for the file instead.
 */
#include "HelperProcess.h"

#include "core/Background.h"
#include "core/CancellationError.h"
#include "core/InputFailure.h"
#include "core/SystemClock.h"
#include "store/InputFileLease.h"
#include "store/InputSharedStorage.h"
#include "support/AwaitTask.h"
#include "support/FailureCodes.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Listing the directory needs a descriptor too, which is counted each time, so only the difference
// between two calls means anything. The System filter keeps entries for sockets and pipes, whose
// links point to no real file.
int openDescriptors()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// A lock holder of the test's own, through a descriptor of its own.
class OtherHolder
{
public:
    // An flock belongs to the open file description, so a second open in this process conflicts
    // just as another process would. LOCK_NB makes a taken lock fail at once instead of blocking
    // the test.
    explicit OtherHolder(const QString& path)
        : m_descriptor(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        m_held = m_descriptor >= 0 && ::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0;
    }
    ~OtherHolder() { release(); }
    bool held() const { return m_held; }
    void release()
    {
        // Closing the only descriptor gives the lock up. The -1 lets the destructor call this
        // again without closing a number that may have been reused.
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
            m_descriptor = -1;
        }
    }

private:
    int m_descriptor;
    bool m_held = false;
};

// Takes the lock for a moment and gives it back on return, so the answer holds only for that
// moment. A missing file is created.
bool isFree(const QString& path)
{
    OtherHolder probe(path);
    return probe.held();
}

// True once the kernel lists a thread of this process as blocked waiting for a flock ("->" in
// /proc/locks): the proof that a waiter has reached the lock, where a pause would only guess.
bool waiterIsBlocked()
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray pid = QByteArray::number(::getpid());
    for (const QByteArray& line : locks.readAll().split('\n')) {
        // "<n>: -> FLOCK  ADVISORY  WRITE <pid> <device>:<inode> 0 EOF"
        const QList<QByteArray> fields = line.simplified().split(' ');
        // simplified() collapses the double spaces that would shift the fields. A waiter's line
        // gives "1:", "->", "FLOCK", "ADVISORY", "WRITE" and the pid at index 5; a holder's line
        // has no arrow and so has FLOCK at index 1.
        if (fields.size() > 5 && fields[1] == "->" && fields[2] == "FLOCK" && fields[5] == pid) {
            return true;
        }
    }
    return false;
}

class FileLockTest : public ::testing::Test
{
protected:
    QString lockPath() const { return dir.path() + QStringLiteral("/cache.lock"); }

    // Starts a lease acquisition on the virtual clock; the outcome lands in the fields below.
    QCoro::Task<void> acquireLease(double timeout, CancellationToken cancel = {})
    {
        // The coroutine runs at the call up to its first real wait, so an outcome that needs no
        // waiting is in the fields when this returns. Exceptions become fields because the tests
        // look at them without awaiting the task.
        try {
            auto acquiring = InputFileLease::acquire(lockPath(), timeout, clock, cancel);
            lease = co_await std::move(acquiring);
        } catch (const InputFailure& failure) {
            failureCode = codeOf(failure);
        } catch (const CancellationError&) {
            cancelled = true;
        }
        done = true;
    }

    QTemporaryDir dir;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    // Declared after the directory, so a lease still held at the end is dropped before the
    // directory is removed.
    std::unique_ptr<InputFileLease> lease;
    QString failureCode;
    bool cancelled = false;
    bool done = false;
};

TEST_F(FileLockTest, ScopedLockCreatesAnOwnerOnlyFileRunsTheWorkAndGivesTheLockBack)
{
    const int result = InputSharedStorage::withFileLock(lockPath(), [&] {
        EXPECT_FALSE(isFree(lockPath()));
        return 42;
    });
    EXPECT_EQ(result, 42);
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(lockPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The lock lies on the file itself; nothing is written into it, and it stays behind empty.
    EXPECT_EQ(info.st_size, 0);
    EXPECT_TRUE(isFree(lockPath()));
}

TEST_F(FileLockTest, ScopedLockPassesTheWorksErrorOnAndIsFreeAfterwards)
{
    struct WorkError : std::exception
    {
    };
    EXPECT_THROW(InputSharedStorage::withFileLock(lockPath(), [] { throw WorkError(); }), WorkError);
    EXPECT_TRUE(isFree(lockPath()));
}

TEST_F(FileLockTest, MissingDirectoryMakesBothFormsUnavailable)
{
    // Opening can create the file but not its parent directory. Both forms report this as
    // unavailable storage, the lease without using up its 3 s.
    const QString missing = dir.path() + QStringLiteral("/gone/cache.lock");
    bool ran = false;
    try {
        InputSharedStorage::withFileLock(missing, [&] { ran = true; });
        FAIL();
    } catch (const InputFailure& failure) {
        EXPECT_EQ(codeOf(failure), QStringLiteral("INPUT_STORAGE_UNAVAILABLE"));
        EXPECT_FALSE(failure.message || failure.status);
    }
    EXPECT_FALSE(ran);

    try {
        awaitTask(InputFileLease::acquire(missing, 3, clock));
        FAIL();
    } catch (const InputFailure& failure) {
        EXPECT_EQ(codeOf(failure), QStringLiteral("INPUT_STORAGE_UNAVAILABLE"));
    }
}

TEST_F(FileLockTest, ScopedHoldersInOneProcessNeverOverlap)
{
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::vector<QCoro::Task<void>> tasks;
    for (int i = 0; i < 6; ++i) {
        tasks.push_back(Background::run([&] {
            InputSharedStorage::withFileLock(lockPath(), [&] {
                most = std::max(most.load(), ++inside);
                // Stretches the time inside the lock, so that a second holder would be counted as
                // 2 instead of slipping through unseen.
                std::this_thread::sleep_for(10ms);
                --inside;
            });
        }));
    }
    for (auto& task : tasks) {
        // All tasks must end before the counters they refer to go out of scope.
        QCoro::waitFor(task);
    }
    EXPECT_EQ(most.load(), 1);
}

TEST_F(FileLockTest, LeaseWithNoTimeFailsWithoutAnAttempt)
{
    auto task = acquireLease(0);
    EXPECT_TRUE(done);
    EXPECT_EQ(failureCode, QStringLiteral("INPUT_LOCK_TIMEOUT"));
    EXPECT_FALSE(QFile::exists(lockPath())) << "an attempt was made";
}

TEST_F(FileLockTest, LeaseIsHeldUntilDroppedAndIsFreeAgainAfterwards)
{
    auto task = acquireLease(3);
    ASSERT_TRUE(done);
    ASSERT_TRUE(lease);
    EXPECT_FALSE(isFree(lockPath()));
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(lockPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    lease.reset();
    EXPECT_TRUE(isFree(lockPath()));
}

TEST_F(FileLockTest, LeaseAgainstALongerHolderTimesOutAtTheDeadlineLeavingNoDescriptor)
{
    OtherHolder holder(lockPath());
    ASSERT_TRUE(holder.held());
    // Counted after the other holder has opened its own descriptor, so that a surplus later can
    // only come from the lease.
    const int descriptorsBefore = openDescriptors();
    auto task = acquireLease(3);
    // 2950 ms is still within the 3 s; the next 50 ms reach the deadline exactly, and that already
    // ends the wait.
    clock->advance(2950ms);
    EXPECT_FALSE(done);
    clock->advance(50ms);
    EXPECT_TRUE(done);
    EXPECT_EQ(failureCode, QStringLiteral("INPUT_LOCK_TIMEOUT"));
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

TEST_F(FileLockTest, WallClockSetBackWhileWaitingDoesNotStretchTheWait)
{
    OtherHolder holder(lockPath());
    ASSERT_TRUE(holder.held());
    auto task = acquireLease(3);
    clock->advance(1000ms);
    // The wait is measured by uptime: 1 s before the shift and 2 s after it make 3 s. Measured by
    // the wall clock it would go on for another hour.
    clock->shiftWallClock(-std::chrono::hours(1));
    clock->advance(2000ms);
    EXPECT_TRUE(done);
    EXPECT_EQ(failureCode, QStringLiteral("INPUT_LOCK_TIMEOUT"));
}

TEST_F(FileLockTest, LeaseIsGrantedAtTheNextAttemptAfterTheHolderLetsGo)
{
    OtherHolder holder(lockPath());
    auto task = acquireLease(3);
    clock->advance(1000ms);
    EXPECT_FALSE(done);
    holder.release();
    // The lock is tried every 50 ms, and a release between attempts goes unnoticed. Let go at 1000
    // ms, it is granted at 1050 ms and not yet at 1049 ms.
    clock->advance(49ms);
    EXPECT_FALSE(done);
    clock->advance(1ms);
    ASSERT_TRUE(done);
    EXPECT_TRUE(lease);
}

TEST_F(FileLockTest, CancellingAWaitingLeaseEndsItWithTheCancellationError)
{
    OtherHolder holder(lockPath());
    const int descriptorsBefore = openDescriptors();
    CancellationSource source;
    auto task = acquireLease(30, source.token());
    clock->advance(500ms);
    source.cancel();
    // The virtual clock stays at 500 ms, so neither a retry nor the time-out can end the wait; the
    // cancellation has to arrive through the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 1000));
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(lease);
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

TEST_F(FileLockTest, ALeaseAskedForByACancelledTaskFailsAtOnceEvenOnAFreeLock)
{
    CancellationSource source;
    // Cancelled before the lease is asked for: the token is checked ahead of the first attempt, so
    // the file is not even created.
    source.cancel();
    auto task = acquireLease(30, source.token());
    EXPECT_TRUE(done) << "the cancellation waited for something";
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(failureCode.isEmpty()) << failureCode.toStdString();
    EXPECT_FALSE(lease);
    EXPECT_FALSE(QFile::exists(lockPath())) << "an attempt was made";
}

TEST_F(FileLockTest, DroppingALeaseLetsAWaitingScopedLockProceed)
{
    auto task = acquireLease(3);
    ASSERT_TRUE(lease);
    std::atomic<bool> ran{false};
    // Runs on another thread because withFileLock blocks, and this thread must stay free to drop
    // the lease.
    auto waiting = Background::run([&] { InputSharedStorage::withFileLock(lockPath(), [&] { ran = true; }); });
    EXPECT_TRUE(QTest::qWaitFor(waiterIsBlocked, 5000));
    EXPECT_FALSE(ran);
    lease.reset();
    QCoro::waitFor(waiting);
    EXPECT_TRUE(ran);
}

// Real time from here on: the other holder is another process, or the clock is the real one.

TEST_F(FileLockTest, CancellingAWaitingLeaseOnTheRealClockEndsIt)
{
    OtherHolder holder(lockPath());
    CancellationSource source;
    // Fires from the event loop while the lease is awaited. With a time-out of 30 s, an end within
    // 1 s can only come from the cancellation.
    QTimer::singleShot(120, [&] { source.cancel(); });
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_THROW(awaitTask(InputFileLease::acquire(lockPath(), 30, Clock::system(), source.token())),
                 CancellationError);
    EXPECT_LT(elapsed.elapsed(), 1000);
}

TEST_F(FileLockTest, LeaseAgainstAnotherProcessHoldingLongerTimesOutAfterTheTimeout)
{
    HelperProcess helper({QStringLiteral("hold-lock"), lockPath(), QStringLiteral("5000")});
    // The helper must have the lock before the lease is asked for, or the lease could win it.
    ASSERT_TRUE(helper.waitForLine("locked")) << helper.errorOutput().constData();
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        awaitTask(InputFileLease::acquire(lockPath(), 3, Clock::system()));
        FAIL() << "granted while another process held the lock";
    } catch (const InputFailure& failure) {
        EXPECT_EQ(codeOf(failure), QStringLiteral("INPUT_LOCK_TIMEOUT"));
    }
    // The helper holds on for 5 s, so the lease cannot be granted; the end must come at 3 s, with
    // 300 ms allowed for scheduling.
    EXPECT_GE(elapsed.elapsed(), 3000);
    EXPECT_LE(elapsed.elapsed(), 3300);
}

TEST_F(FileLockTest, LeaseIsGrantedSoonAfterAnotherProcessLetsGo)
{
    HelperProcess helper({QStringLiteral("hold-lock"), lockPath(), QStringLiteral("1000")});
    ASSERT_TRUE(helper.waitForLine("locked")) << helper.errorOutput().constData();
    QElapsedTimer elapsed;
    elapsed.start();
    const auto granted = awaitTask(InputFileLease::acquire(lockPath(), 3, Clock::system()));
    EXPECT_TRUE(granted);
    // The helper held the lock for 1 s from just before it said so. Granted well before the 3 s time-out,
    // with room for a loaded machine's scheduling.
    EXPECT_GE(elapsed.elapsed(), 900);
    EXPECT_LE(elapsed.elapsed(), 2000);
    EXPECT_EQ(helper.finish(), 0);
}

TEST_F(FileLockTest, ScopedLockWaitsForAnotherProcess)
{
    HelperProcess helper({QStringLiteral("hold-lock"), lockPath(), QStringLiteral("300")});
    ASSERT_TRUE(helper.waitForLine("locked")) << helper.errorOutput().constData();
    QElapsedTimer elapsed;
    elapsed.start();
    // The work reads the timer as soon as it gets the lock, so its result is the time spent
    // waiting. The limit below is 250 ms rather than 300 because the timer starts only after the
    // helper has reported its lock.
    const qint64 waited = QCoro::waitFor(Background::run(
        [&] { return InputSharedStorage::withFileLock(lockPath(), [&] { return elapsed.elapsed(); }); }));
    EXPECT_GE(waited, 250);
    EXPECT_EQ(helper.finish(), 0);
}

} // namespace
