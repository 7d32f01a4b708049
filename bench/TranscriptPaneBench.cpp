// The transcript pane on a long session: its cost must not grow with the transcript.
// - Appending: a final sentence arrives as the realtime result message of a running microphone
//   session and the shown pane follows it (the model's merge, the list's new row measured, the
//   scroll to the end, the repaint), with 49 lines before it against 4,999 lines before it.
//   Target: the 5,000th line at most 2 times the 50th.
// - Scrolling: the pane, no longer following, moves one viewport down and back up, with line 40 at
//   the top of the viewport against line 4,000 at the top, in the same 5,000-line transcript.
//   Target: at line 4,000 at most 2 times at line 40.
// Every appended sentence is a text the pane has not measured before, as in a real session.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise; never run by ctest.
#include "InterleavedStart.h"
#include "RatioReporter.h"
#include "support/RealtimeResults.h"
#include "support/VirtualClock.h"
#include "translation/TranslationModel.h"
#include "translation/TranslationSessionFlow.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/translation/TranscriptList.h"
#include "ui/translation/TranscriptPane.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int appendedPerRepetition = 20;
constexpr int scrollLines = 5000;

const char* const words[] = {"the", "quarterly", "numbers", "look", "better",  "than", "we",       "expected",
                             "and", "our",       "team",    "will", "present", "them", "tomorrow", "morning"};

// A sentence of 8 to 20 words, never the same twice (it ends with its number).
QString sentence(std::mt19937& random, int number)
{
    QString text;
    const int count = 8 + int(random() % 13);
    for (int i = 0; i < count; ++i) {
        text += QLatin1String(words[random() % std::size(words)]) + QLatin1Char(' ');
    }
    return text + QString::number(number);
}

// A session flow that reaches running at once.
class RunningFlow final : public TranslationMediaFlow
{
public:
    QCoro::Task<void> run(TranslationSessionHost model, TranslationSessionRun) override
    {
        model.markRunning();
        co_return;
    }
    void chooseMediaFile(TranslationSessionHost) override {}
    void playbackEnded(TranslationSessionHost) override {}
};

// A running microphone session with `lines` final lines and its shown transcript pane, on a virtual
// clock (nothing runs on its own while a case is measured).
class Session
{
public:
    explicit Session(int lines)
    {
        environment.install();
        model.configure(QUuid::createUuid());
        TranslationSessionHost(&model).setMode(TranslationMode::microphone);
        model.start();
        generation = model.generation();
        for (int i = 0; i < lines; ++i) {
            hear();
        }
        pane = std::make_unique<TranscriptPane>(&model, false, false);
        pane->resize(480, 640);
        pane->show();
        QCoreApplication::processEvents();
    }

    bool running() const { return model.state() == TranslationModel::State::running; }
    qsizetype lineCount() const { return model.lines().size(); }

    // The next final sentence arrives.
    void hear()
    {
        const int number = next++;
        const QJsonObject message = finalSentenceResult(number, qint64(number) * 3000, qint64(number) * 3000 + 2500,
                                                        sentence(random, number), sentence(random, number));
        TranslationSessionHost(&model).handleRealtimeMessage(message, generation, QStringLiteral("s"), 0);
    }

    std::shared_ptr<FixedAppearanceSource> source = std::make_shared<FixedAppearanceSource>();
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    KitEnvironment environment{source, clock};
    std::shared_ptr<RunningFlow> flow = std::make_shared<RunningFlow>();
    TranslationModel model{TranslationModel::Services{
        .clock = clock,
        .telemetry = {},
        .player = {},
        .preferences = {},
        .history = {},
        .historyFolder = {},
        .liveFlow = flow,
        .mediaFlow = flow,
        .filePanels = {},
    }};
    std::unique_ptr<TranscriptPane> pane;

private:
    std::mt19937 random{17};
    QUuid generation;
    int next = 1;
};

// Appends `appendedPerRepetition` lines to a session of `before` lines, one per iteration.
template <int before>
void appendLine(benchmark::State& state)
{
    Session session(before);
    if (!session.running() || session.lineCount() != before) {
        state.SkipWithError("the session did not run with its lines");
        return;
    }
    QScrollBar* bar = session.pane->findChild<TranscriptList*>(QStringLiteral("transcript-list"))->verticalScrollBar();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        session.hear();
        QCoreApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (session.lineCount() != before + qsizetype(state.iterations()) || bar->value() != bar->maximum()) {
        state.SkipWithError("the pane did not follow the new lines");
    }
}

// Scrolls one viewport down and back up with line `at` at the top, one move per iteration.
template <int at>
void scrollViewport(benchmark::State& state)
{
    Session session(scrollLines);
    auto* follow = session.pane->findChild<QAbstractButton*>(QStringLiteral("transcript-follow"));
    auto* list = session.pane->findChild<TranscriptList*>(QStringLiteral("transcript-list"));
    const std::optional<QRect> row = list->rowFrame(QStringLiteral("s:%1").arg(at));
    if (!follow || !row) {
        state.SkipWithError("no follow button or no such line");
        return;
    }
    follow->click();
    QScrollBar* bar = list->verticalScrollBar();
    const int top = bar->value() + row->top();
    bar->setValue(top);
    QCoreApplication::processEvents();
    bool down = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bar->setValue(down ? top + bar->pageStep() : top);
        QCoreApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        down = !down;
    }
    if (follow->isChecked() || bar->value() != top) {
        state.SkipWithError("the pane moved on its own");
    }
}

void measured(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->Iterations(appendedPerRepetition)
        ->Repetitions(15)
        ->ComputeStatistics("min", fastestRepetition)
        ->DisplayAggregatesOnly();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);

    benchmark::RegisterBenchmark("AppendLine50", appendLine<49>)->Apply(measured);
    benchmark::RegisterBenchmark("AppendLine5000", appendLine<4999>)->Apply(measured);
    benchmark::RegisterBenchmark("ScrollAtLine40", scrollViewport<40>)->Apply(measured);
    benchmark::RegisterBenchmark("ScrollAtLine4000", scrollViewport<4000>)->Apply(measured);

    initializeInterleaved(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nMicroseconds per step (fastest and median repetition of %d steps):\n", appendedPerRepetition);
    const auto compare = [&](const char* small, const char* large, const char* what) {
        const auto smallMin = reporter.time(small, "min");
        const auto smallMedian = reporter.time(small);
        const auto largeMin = reporter.time(large, "min");
        const auto largeMedian = reporter.time(large);
        if (!smallMin || !smallMedian || !largeMin || !largeMedian) {
            std::printf("  %s: not measured\n", what);
            return;
        }
        const double ratio = *largeMin / *smallMin;
        std::printf("  %-17s %8.1f %8.1f\n  %-17s %8.1f %8.1f   %.3f x (median %.3f x) %s (target at most 2: %s)\n",
                    small, *smallMin, *smallMedian, large, *largeMin, *largeMedian, ratio, *largeMedian / *smallMedian,
                    what, ratio <= 2 ? "met" : "NOT met");
    };
    compare("AppendLine50", "AppendLine5000", "the 5,000th line against the 50th");
    compare("ScrollAtLine40", "ScrollAtLine4000", "one viewport at line 4,000 against line 40");
    benchmark::Shutdown();
    return 0;
}
