/*
 * Checks that callers which overlap in time share one run of an asynchronous operation and its
 * outcome, be it a value or an exception. Where an operation sleeps, it sleeps on a virtual clock,
 * so the run stays open until the test advances that clock: start the callers, advance, then look
 * at what they got.
 */
#include "core/SingleFlight.h"
#include "core/InputFailure.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(SingleFlightTest, ConcurrentCallersShareOneRun)
{
    VirtualClock clock;
    SingleFlight<int> flight;
    int starts = 0;
    auto operation = [&]() -> QCoro::Task<int> {
        ++starts;
        auto sleeping = clock.sleepFor(1s);
        co_await std::move(sleeping);
        co_return 42;
    };
    std::vector<int> results;
    auto caller = [&]() -> QCoro::Task<void> {
        auto joining = flight.run(operation);
        results.push_back(co_await std::move(joining));
    };
    std::vector<QCoro::Task<void>> callers;
    for (int i = 0; i < 50; ++i) {
        // A QCoro task starts when it is called, so each caller has already joined the run when
        // this returns. The first one starts the operation, the other 49 find it running.
        callers.push_back(caller());
    }
    EXPECT_TRUE(flight.isRunning());
    clock.advance(1s);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(results, std::vector<int>(50, 42));
    EXPECT_FALSE(flight.isRunning());

    // A call after the end starts a new run.
    auto later = caller();
    clock.advance(1s);
    EXPECT_EQ(starts, 2);
}

TEST(SingleFlightTest, EveryJoinerReceivesTheSameFailure)
{
    VirtualClock clock;
    SingleFlight<int> flight;
    auto failing = [&]() -> QCoro::Task<int> {
        auto sleeping = clock.sleepFor(1s);
        co_await std::move(sleeping);
        throw InputFailure(QStringLiteral("INPUT_REFRESH_FAILED"));
    };
    int failures = 0;
    auto caller = [&]() -> QCoro::Task<void> {
        try {
            auto joining = flight.run(failing);
            co_await std::move(joining);
        } catch (const InputFailure& failure) {
            // Only a failure that carries the code counts, so 2 at the end means both callers
            // caught the same one.
            failures += failure.hasCode(u"INPUT_REFRESH_FAILED") ? 1 : 0;
        }
    };
    auto a = caller();
    auto b = caller();
    clock.advance(2s);
    EXPECT_EQ(failures, 2);
    EXPECT_FALSE(flight.isRunning());
}

TEST(SingleFlightTest, RunOutlivesItsSingleFlight)
{
    VirtualClock clock;
    auto flight = std::make_unique<SingleFlight<int>>();
    auto operation = [&]() -> QCoro::Task<int> {
        auto sleeping = clock.sleepFor(1s);
        co_await std::move(sleeping);
        co_return 7;
    };
    std::optional<int> result;
    auto caller = [&]() -> QCoro::Task<void> {
        auto joining = flight->run(operation);
        result = co_await std::move(joining);
    };
    auto running = caller();
    // The operation is still asleep here. The caller does not touch the pointer again after run()
    // has returned, so only the run itself has to survive this.
    flight.reset();
    clock.advance(1s);
    EXPECT_EQ(result, 7);
}

TEST(SingleFlightTest, OperationThatNeverSuspendsCompletesAtOnce)
{
    SingleFlight<QString> flight;
    auto task = flight.run([]() -> QCoro::Task<QString> { co_return QStringLiteral("now"); });
    EXPECT_EQ(QCoro::waitFor(task), QStringLiteral("now"));
    EXPECT_FALSE(flight.isRunning());
}

} // namespace
