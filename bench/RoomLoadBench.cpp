// The first live room's load, as the program pays it: from the request for a room (the backend
// readied, then the room's engine made) until the room page is ready, through the web room plugin the
// program loads (the web engine, the graphics context it shares and the page with the vendor's SDKs).
// Then the same for a room after the page was released, with the libraries already loaded. Beside
// each, the longest time the UI thread served no event meanwhile (ui_stall_ms). Run under the test
// session's display: scripts/test-session build/ci/bench/room_load_bench. Target: the first room under
// 2 s.
#include "platform/linux/OnDemandRoomBackend.h"
#include "support/VirtualClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

std::shared_ptr<VirtualClock> roomClock;
std::shared_ptr<OnDemandRoomBackend> rooms;

struct Load
{
    double seconds = 0;
    double longestStallMilliseconds = 0;
};

QCoro::Task<void> prepareThenMark(bool& done)
{
    auto preparing = rooms->prepare();
    co_await std::move(preparing);
    done = true;
}

// One room from the request to the ready page, as a live room asks: the backend readied, then the
// engine made; none when the page did not come up.
std::optional<Load> loadRoom()
{
    QSignalSpy loaded(rooms.get(), &OnDemandRoomBackend::pageLoaded);
    // The longest gap between the turns of the UI thread's event loop.
    QElapsedTimer sinceTurn;
    qint64 longestStall = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] { longestStall = std::max(longestStall, sinceTurn.restart()); });
    QElapsedTimer timer;
    timer.start();
    sinceTurn.start();
    turns.start(1);
    bool prepared = false;
    auto preparing = prepareThenMark(prepared);
    if (!QTest::qWaitFor([&] { return prepared; }, 30000)) {
        return std::nullopt;
    }
    auto engine = rooms->createEngine(QStringLiteral("0123456789abcdef0123456789abcdef"));
    if ((loaded.isEmpty() && !loaded.wait(30000)) || !loaded.first().at(0).toBool()) {
        return std::nullopt;
    }
    const Load load{.seconds = double(timer.nsecsElapsed()) / 1e9,
                    .longestStallMilliseconds = double(std::max(longestStall, sinceTurn.elapsed()))};
    // The page goes once the grace period after the room is over.
    engine.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    roomClock->advance(OnDemandRoomBackend::gracePeriod);
    return load;
}

void run(benchmark::State& state)
{
    double longestStall = 0;
    for (auto _ : state) {
        const auto load = loadRoom();
        if (!load) {
            state.SkipWithError("the room page did not come up (is the test session's display there?)");
            return;
        }
        state.SetIterationTime(load->seconds);
        longestStall = std::max(longestStall, load->longestStallMilliseconds);
    }
    state.counters["ui_stall_ms"] = longestStall;
}

void BM_FirstRoom(benchmark::State& state)
{
    run(state);
}

void BM_RoomAfterRelease(benchmark::State& state)
{
    run(state);
}

BENCHMARK(BM_FirstRoom)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomAfterRelease)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    roomClock = std::make_shared<VirtualClock>();
    const QStringList folders{QStringLiteral(QUIBREL_ROOM_PLUGIN_DIR)};
    const QString file = QStringLiteral(QUIBREL_ROOM_PLUGIN_FILE);
    rooms = std::make_shared<OnDemandRoomBackend>(roomClock, OnDemandRoomBackend::plugin(folders, file),
                                                  OnDemandRoomBackend::gracePeriod,
                                                  OnDemandRoomBackend::pluginLibrary(folders, file));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rooms.reset();
    return 0;
}
