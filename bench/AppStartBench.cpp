// The application started under the test session's display with a tray host (scripts/test-session
// build/ci/bench/app_start_bench), beside a bare Qt Widgets program that shows a window and a tray
// icon: the time from start until the tray item is registered, then, left idle for 60 s
// (QUIBREL_BENCH_IDLE_SECONDS), its CPU time, its wake-ups (voluntary context switches of its
// threads; a thread that ends meanwhile counts up to its last reading) and its resident memory.
// Targets: start at most 1.5 times the bare program's; idle CPU at most 0.1 % of one core and at most
// one wake-up a second; RSS at most the bare program's plus 40 MB.
//
// Quibrel is measured as it starts every day, signed out and past the product tour, and apart from
// that at its very first start, where its window shows the tour with the onboarding film playing in
// a loop (so that start does not idle: its figures are for comparison, the targets are not for it).
#include "InterleavedStart.h"
#include "support/TrayHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>

#include <map>
#include <optional>
#include <string>

namespace {

struct Usage
{
    double cpuSeconds = 0;
    // Per thread: a thread that ends while the program idles must not take its count away.
    std::map<QString, qint64> voluntarySwitches;
    double rssMegabytes = 0;
};

// CPU time, voluntary context switches over every thread, and resident memory of a process.
Usage usageOf(qint64 pid)
{
    Usage usage;
    const QString root = QStringLiteral("/proc/%1").arg(pid);
    QFile stat(root + QStringLiteral("/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // Fields after the command name (which may hold spaces), from field 3 on.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        const double ticks = double(sysconf(_SC_CLK_TCK));
        usage.cpuSeconds = (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
    }
    for (const QString& task : QDir(root + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(root + QStringLiteral("/task/") + task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:")) {
                usage.voluntarySwitches[task] = line.mid(24).trimmed().toLongLong();
            }
        }
    }
    QFile status(root + QStringLiteral("/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                usage.rssMegabytes = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
            }
        }
    }
    return usage;
}

struct Measurement
{
    double startMilliseconds = 0;
    double idleCpuPercent = 0;
    double wakeupsPerSecond = 0;
    double rssMegabytes = 0;
};

std::map<std::string, Measurement>* results = nullptr;
TrayHost* host = nullptr;

int idleSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("QUIBREL_BENCH_IDLE_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 60;
}

// How the user's defaults stand when the program starts.
enum class Defaults
{
    none,
    tourSeen
};

// Waits in an event loop that serves the host's D-Bus calls the moment they arrive: Qt's tray icon
// asks the watcher with blocking calls while it starts, and QTest::qWaitFor, which sleeps 10 ms
// between its turns, would add up to that much to each of them (about 35 ms to every start measured).
bool waitForRegistration(int timeoutMs)
{
    if (host->firstRegistrationMs()) {
        return true;
    }
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(host, &TrayHost::registered, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    loop.exec();
    return host->firstRegistrationMs().has_value();
}

std::optional<Measurement> measure(const QString& program, Defaults defaults)
{
    QTemporaryDir home;
    if (defaults == Defaults::tourSeen) {
        // The program's own defaults file, as the product tour leaves it once completed.
        QDir().mkpath(home.filePath(QStringLiteral("config/Quibrel")));
        QFile file(home.filePath(QStringLiteral("config/Quibrel/Quibrel.conf")));
        if (!file.open(QIODevice::WriteOnly) || file.write("[General]\nproduct.guide.v1=true\n") < 0) {
            return std::nullopt;
        }
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    // Signed out, the program sends nothing; the address only has to be acceptable.
    environment.insert(QStringLiteral("QUIBREL_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9/v1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host->forget();
    host->restartClock();
    process.start(program, {});
    if (!process.waitForStarted(5000) || !waitForRegistration(30000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    Measurement measurement;
    measurement.startMilliseconds = double(*host->firstRegistrationMs());

    // Let the start-up settle, then watch it idle.
    QTest::qWait(2000);
    const qint64 pid = process.processId();
    const Usage before = usageOf(pid);
    QElapsedTimer idle;
    idle.start();
    QTest::qWait(idleSeconds() * 1000);
    const Usage after = usageOf(pid);
    const double seconds = double(idle.elapsed()) / 1000.0;
    measurement.idleCpuPercent = 100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds;
    qint64 switches = 0;
    for (const auto& [task, count] : after.voluntarySwitches) {
        const auto earlier = before.voluntarySwitches.find(task);
        switches += count - (earlier != before.voluntarySwitches.end() ? earlier->second : 0);
    }
    measurement.wakeupsPerSecond = double(switches) / seconds;
    measurement.rssMegabytes = after.rssMegabytes;

    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    return measurement;
}

void run(benchmark::State& state, const QString& program, const char* name, Defaults defaults = Defaults::none)
{
    for (auto _ : state) {
        const auto measurement = measure(program, defaults);
        if (!measurement) {
            state.SkipWithError("the program registered no tray item (is a tray host and a display there?)");
            return;
        }
        state.SetIterationTime(measurement->startMilliseconds / 1000.0);
        (*results)[name] = *measurement;
        state.counters["start_ms"] = measurement->startMilliseconds;
        state.counters["idle_cpu_pct"] = measurement->idleCpuPercent;
        state.counters["wakeups_per_s"] = measurement->wakeupsPerSecond;
        state.counters["rss_mb"] = measurement->rssMegabytes;
    }
}

void BM_BareTrayProgram(benchmark::State& state)
{
    run(state, QStringLiteral(QUIBREL_BARE_TRAY_PROGRAM), "bare");
}

void BM_Quibrel(benchmark::State& state)
{
    run(state, QStringLiteral(QUIBREL_EXECUTABLE), "quibrel", Defaults::tourSeen);
    const auto bare = results->find("bare");
    const auto quibrel = results->find("quibrel");
    if (bare != results->end() && quibrel != results->end()) {
        state.counters["start_ratio"] = quibrel->second.startMilliseconds / bare->second.startMilliseconds;
        state.counters["rss_over_bare_mb"] = quibrel->second.rssMegabytes - bare->second.rssMegabytes;
    }
}

void BM_QuibrelFirstStart(benchmark::State& state)
{
    run(state, QStringLiteral(QUIBREL_EXECUTABLE), "quibrel_first_start");
}

BENCHMARK(BM_BareTrayProgram)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quibrel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuibrelFirstStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::map<std::string, Measurement> measured;
    results = &measured;
    TrayHost tray;
    host = &tray;
    if (!tray.isServing()) {
        std::fprintf(stderr, "app_start_bench: another tray host owns the watcher name\n");
        return 1;
    }
    // With repetitions, the programs take turns, so that a busy moment of the shared machine falls on
    // each alike; a ratio compares Quibrel with the bare program's run closest before it.
    initializeInterleaved(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
