// The program's room backend holds the real one only while live sessions need it: made with the first
// engine or client, kept while any is held and for the grace period after, then released, and made
// anew for the next session. A plugin that cannot be loaded fails the room as unreachable.
#include "platform/linux/OnDemandRoomBackend.h"

#include "core/TranslationServiceError.h"
#include "support/LogCapture.h"
#include "support/PluginStand.h"
#include "support/ScriptedRoomBackend.h"
#include "support/VirtualClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

namespace {

using namespace std::chrono_literals;

// A scripted backend that counts how many of its kind are alive.
class CountedBackend final : public RoomBackend
{
public:
    // The count is kept outside the object so that a test can still read it after the backend is
    // destroyed; the int must outlive the backends that refer to it.
    explicit CountedBackend(int& alive) : m_alive(alive) { ++m_alive; }
    ~CountedBackend() override { --m_alive; }

    std::shared_ptr<RtcEngine> createEngine(const QString& appId) override { return scripted.createEngine(appId); }
    std::shared_ptr<RtmClient> createRtmClient(const QString& appId, const QString& userId) override
    {
        return scripted.createRtmClient(appId, userId);
    }

    ScriptedRoomBackend scripted;

private:
    int& m_alive;
};

// Runs an OnDemandRoomBackend on a virtual clock with a factory that counts its calls and can be
// told to fail. The tests get a fresh fixture each, so the counts start at zero.
class OnDemandRoomBackendTest : public ::testing::Test
{
protected:
    // The end of a loan reaches the backend as a posted event.
    static void settle()
    {
        // Call this after dropping an engine or client and before advancing the clock; otherwise
        // the backend has not yet heard that the loan ended, and the wait is not running while the
        // time passes.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // The backend, unheld, stays for the grace period and goes at its end.
    void expectReleasedAfterTheGracePeriod()
    {
        // Checks one second before the end and then the end itself. The wait must have begun at
        // the clock's present time, so nothing may advance the clock between the end of the last
        // loan and this call.
        clock->advance(OnDemandRoomBackend::gracePeriod - 1s);
        EXPECT_TRUE(rooms.isLoaded());
        clock->advance(1s);
        EXPECT_FALSE(rooms.isLoaded());
        // isLoaded() only tells what the holder says; this count shows that the backend object was
        // really destroyed.
        EXPECT_EQ(alive, 0);
    }

    OnDemandRoomBackend::Factory factory()
    {
        return [this](RoomBackendPlugin::PageLoaded loaded) -> std::unique_ptr<RoomBackend> {
            // Counted before the possible throw, so made is the number of attempts, failed ones
            // included.
            ++made;
            // Kept for failed attempts too, so reports[n] belongs to the attempt numbered n from
            // zero.
            reports.push_back(std::move(loaded));
            // Each failure is used up by one attempt: with failures at 1 the next make throws and
            // the one after it succeeds.
            if (failures > 0) {
                --failures;
                throw TranslationServiceError::network();
            }
            return std::make_unique<CountedBackend>(alive);
        };
    }

    const QString appId = QStringLiteral("0123456789abcdef0123456789abcdef");
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    int made = 0;
    int alive = 0;
    int failures = 0;
    std::vector<RoomBackendPlugin::PageLoaded> reports;
    // Declared last because it takes the clock when it is constructed, and because it is then
    // destroyed first: a backend it still holds counts down alive while that member exists.
    OnDemandRoomBackend rooms{clock, factory()};
};

TEST_F(OnDemandRoomBackendTest, MakesNothingUntilTheFirstRoomAsks)
{
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(rooms.isLoaded());

    const auto engine = rooms.createEngine(appId);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(rooms.isLoaded());
    const auto client = rooms.createRtmClient(appId, QStringLiteral("42"));
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(made, 1) << "one backend serves every room";
}

TEST_F(OnDemandRoomBackendTest, ReleasesTheBackendAGracePeriodAfterTheLastEngineAndClientAreGone)
{
    auto engine = rooms.createEngine(appId);
    auto client = rooms.createRtmClient(appId, QStringLiteral("42"));

    engine.reset();
    settle();
    // Far longer than the grace period: the end of the engine alone must not start the wait.
    clock->advance(10min);
    EXPECT_TRUE(rooms.isLoaded()) << "a client is still held";

    client.reset();
    settle();
    expectReleasedAfterTheGracePeriod();
}

TEST_F(OnDemandRoomBackendTest, ASessionDuringTheGracePeriodKeepsTheBackendAndRestartsTheWait)
{
    // The shortest session there can be: the engine is dropped as soon as it is made, which starts
    // the first wait.
    rooms.createEngine(appId).reset();
    settle();
    clock->advance(90s);

    auto engine = rooms.createEngine(appId);
    EXPECT_EQ(made, 1);
    clock->advance(10min);
    EXPECT_TRUE(rooms.isLoaded()) << "held engines keep the backend";

    engine.reset();
    settle();
    // 90 s passed in the first wait and 90 s pass here. Had the wait gone on from where it was,
    // 180 s would be over the two minutes and the backend gone; started anew, it ends only with
    // the 30 s below.
    clock->advance(90s);
    EXPECT_TRUE(rooms.isLoaded()) << "the wait starts again at the end of the last session";
    clock->advance(30s);
    EXPECT_FALSE(rooms.isLoaded());
}

TEST_F(OnDemandRoomBackendTest, TheNextSessionAfterAReleaseMakesANewBackendAndOnlyItsPageReports)
{
    QSignalSpy loaded(&rooms, &OnDemandRoomBackend::pageLoaded);
    rooms.createEngine(appId).reset();
    settle();
    clock->advance(OnDemandRoomBackend::gracePeriod);
    ASSERT_FALSE(rooms.isLoaded());

    const auto engine = rooms.createEngine(appId);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(alive, 1);
    ASSERT_EQ(reports.size(), 2u);
    // The fixture still holds the first backend's callback, so it can be called after that backend
    // is gone. The call must be harmless and raise no signal.
    reports[0](true);
    EXPECT_EQ(loaded.count(), 0) << "the released backend's page reports nothing";
    reports[1](true);
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_TRUE(loaded.first().at(0).toBool());
}

TEST_F(OnDemandRoomBackendTest, AFailedMakeFailsTheRoomAndTheNextRoomTriesAgain)
{
    // One failure: the first room throws, the second finds the factory working, and made ends at
    // 2.
    failures = 1;
    try {
        rooms.createEngine(appId);
        ADD_FAILURE() << "the room was made";
    } catch (const TranslationServiceError& error) {
        EXPECT_EQ(error.message, TranslationServiceError::network().message);
    }
    // A failed make must leave nothing behind that would pass for a loaded backend and stop the
    // next room from making one.
    EXPECT_FALSE(rooms.isLoaded());

    EXPECT_NE(rooms.createEngine(appId), nullptr);
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(rooms.isLoaded());
}

// The load of the backend's parts, held until the test lets it end.
struct HeldLoad
{
    // Declared before released, which is initialised from it; members are initialised in the order
    // of their declaration.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Atomic, as is thread below: the loading thread writes them while the test's thread reads
    // them.
    std::atomic<bool> started{false};
    std::atomic<QThread*> thread{nullptr};

    OnDemandRoomBackend::Preload preload()
    {
        // The lambda refers to this object, so the object must stay alive until the load has
        // ended.
        return [this] {
            // Stored before started, so a test that sees started as true can rely on thread being
            // set.
            thread = QThread::currentThread();
            started = true;
            released.wait();
        };
    }
};

// Runs prepare() and tells when it has ended.
QCoro::Task<void> prepareThenMark(OnDemandRoomBackend& rooms, bool& done)
{
    auto preparing = rooms.prepare();
    co_await std::move(preparing);
    // Reached only when prepare() ends without an exception, so done also shows that nothing was
    // thrown. Both references must outlive the coroutine.
    done = true;
}

TEST_F(OnDemandRoomBackendTest, PrepareLoadsOffTheUiThreadWhileTheEventLoopTurnsThenMakesTheBackendOnIt)
{
    HeldLoad load;
    OnDemandRoomBackend prepared(clock, factory(), OnDemandRoomBackend::gracePeriod, load.preload());
    bool done = false;
    auto preparing = prepareThenMark(prepared, done);

    ASSERT_TRUE(QTest::qWaitFor([&] { return load.started.load(); }, 10000));
    EXPECT_NE(load.thread.load(), QThread::currentThread());
    // The UI thread's events are served while the load runs.
    bool served = false;
    // Queued, so it runs only when this thread's event loop turns; a direct call would set served
    // at once and prove nothing.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&served] { served = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return served; }, 10000));
    // The load is still held here, so a finished prepare() would mean that it had not waited for
    // the load.
    EXPECT_FALSE(done);
    EXPECT_EQ(made, 0) << "the backend is made on the UI thread, after the load";

    load.release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(prepared.isLoaded());
    EXPECT_NE(prepared.createEngine(appId), nullptr);
    EXPECT_EQ(made, 1) << "the room uses the prepared backend";
}

TEST_F(OnDemandRoomBackendTest, APreparedBackendNoRoomAsksForGoesAfterTheGracePeriod)
{
    bool done = false;
    auto preparing = prepareThenMark(rooms, done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    ASSERT_TRUE(rooms.isLoaded());

    // No engine or client was ever lent here, so the wait must have been started by the
    // preparation itself.
    expectReleasedAfterTheGracePeriod();
}

TEST_F(OnDemandRoomBackendTest, ARoomAskingDuringThatWaitKeepsThePreparedBackend)
{
    bool done = false;
    auto preparing = prepareThenMark(rooms, done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    // One minute is inside the wait; the ten minutes after the engine is made would be well past
    // its end.
    clock->advance(1min);

    const auto engine = rooms.createEngine(appId);
    clock->advance(10min);
    EXPECT_TRUE(rooms.isLoaded());
    EXPECT_EQ(made, 1);
}

TEST_F(OnDemandRoomBackendTest, AFailedPrepareThrowsNothingAndTheRoomMeetsTheFailure)
{
    // prepare() uses up this failure. It is set again below so that the first room fails by its
    // own attempt, the second in all; the third attempt then succeeds.
    failures = 1;
    bool done = false;
    auto preparing = prepareThenMark(rooms, done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    EXPECT_FALSE(rooms.isLoaded());

    failures = 1;
    EXPECT_THROW(rooms.createEngine(appId), TranslationServiceError);
    EXPECT_EQ(made, 2);
    EXPECT_NE(rooms.createEngine(appId), nullptr);
}

class OnDemandRoomPluginTest : public ::testing::TestWithParam<PluginStand>
{
};

TEST_P(OnDemandRoomPluginTest, WithoutAUsablePluginTheRoomFailsAsUnreachableWithALogLine)
{
    QTemporaryDir folder;
    const QString fileName = QStringLiteral("quibrel-webroom.so");
    ASSERT_TRUE(placePluginStand(folder, fileName, GetParam()));
    LogCapture log;
    // Uses the real plugin loader in place of the scripted factory, and looks only in the
    // temporary folder, so a plugin built elsewhere cannot be picked up.
    OnDemandRoomBackend rooms(std::make_shared<VirtualClock>(), OnDemandRoomBackend::plugin({folder.path()}, fileName));

    // Asked twice, because the second room must get the same error as the first and not a null
    // engine or another exception.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            rooms.createEngine(QStringLiteral("0123456789abcdef0123456789abcdef"));
            ADD_FAILURE() << "a room was made";
        } catch (const TranslationServiceError& error) {
            EXPECT_EQ(error.message, TranslationServiceError::network().message);
        }
    }
    EXPECT_FALSE(rooms.isLoaded());
    const QStringList lines = log.messages(QStringLiteral("app.quibrel.platform.rooms"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().contains(fileName)) << lines.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stands, OnDemandRoomPluginTest,
                         ::testing::Values(PluginStand::nothing, PluginStand::aFileOfAnotherKind));

} // namespace
