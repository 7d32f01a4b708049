// 20,000 realtime result messages, as JSON text the way the room's messaging channel and the media
// WebSocket receive them, that make a 5,000-line transcript: every sentence is updated four times
// (three open results with growing text, then the final one), and about one sentence in sixteen
// arrives late, after the next sentence has begun, so that it is inserted before a later line.
// Measured as parsing the text into a JSON object, building the line and merging it into the
// transcript (media and live rules), beside parsing the same texts with QJsonDocument alone.
// Target: at most 5 times the bare parse.
//
// Another way of handling the messages joins by adding a Sink (a class with receive() and
// lineCount()) and registering consume<ThatSink>. The model's sinks hand every message to
// TranslationModel::handleRealtimeMessage of a running session, with its change signal connected and
// its delayed commit re-armed on the system clock at every result, as the live and media flows do.
#include "InterleavedStart.h"
#include "RatioReporter.h"
#include "translation/RealtimeResultMessage.h"
#include "translation/TranslationModel.h"
#include "translation/TranslationSessionFlow.h"
#include "translation/TranslationTranscript.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int sentences = 5000;
constexpr int updates = 4;
const QString prefix = QStringLiteral("6F9619FF-8B86-4011-B42D-00C04FC964FF");
constexpr qint64 offsetMs = 12000;

const char* const words[] = {"the", "quarterly", "numbers", "look", "better",  "than", "we",       "expected",
                             "and", "our",       "team",    "will", "present", "them", "tomorrow", "morning"};

QByteArray sentenceText(std::mt19937& random, int wordCount)
{
    QByteArray text;
    for (int i = 0; i < wordCount; ++i) {
        text += (i ? " " : "") + QByteArray(words[random() % std::size(words)]);
    }
    return text;
}

std::vector<QByteArray> makeMessages()
{
    struct Arrival
    {
        double at;
        QByteArray text;
    };
    std::mt19937 random(29);
    std::vector<Arrival> arrivals;
    arrivals.reserve(sentences * updates);
    for (int sentence = 0; sentence < sentences; ++sentence) {
        const int begin = sentence * 2400 + int(random() % 300);
        const bool late = random() % 16 == 0;
        const QByteArray original = sentenceText(random, 12);
        const QByteArray translated = sentenceText(random, 12);
        for (int update = 1; update <= updates; ++update) {
            const bool final = update == updates;
            const int end = begin + update * 500;
            const QByteArray spoken = original.left(original.size() * update / updates);
            const QByteArray translation = translated.left(translated.size() * update / updates);
            const QByteArray common = R"("sentence_id":)" + QByteArray::number(sentence) + R"(,"begin_time":)" +
                                      QByteArray::number(begin) + R"(,"end_time":)" + QByteArray::number(end) +
                                      R"(,"sentence_end":)" + (final ? "true" : "false");
            QByteArray text = R"({"header":{"task_id":"0c5a42e9d1f84b5f9a6c0e7d1b3a9f21","event":"result-generated",)"
                              R"("attributes":{}},"payload":{"output":{"transcription":{)" +
                              common + R"(,"text":")" + spoken + R"("},"translations":[{)" + common +
                              R"(,"lang":"en","text":")" + translation + R"("}]},"usage":{"duration":)" +
                              QByteArray::number(end / 1000) + "}}}";
            // A late sentence's results come after the next sentence has begun.
            const double at = sentence * updates + update + (late ? updates + 0.5 : 0);
            arrivals.push_back({at, std::move(text)});
        }
    }
    std::stable_sort(arrivals.begin(), arrivals.end(), [](const Arrival& a, const Arrival& b) { return a.at < b.at; });
    std::vector<QByteArray> messages;
    for (Arrival& arrival : arrivals) {
        messages.push_back(std::move(arrival.text));
    }
    return messages;
}

const std::vector<QByteArray>* messages = nullptr;

void bareParse(benchmark::State& state)
{
    for (auto _ : state) {
        qsizetype members = 0;
        for (const QByteArray& text : *messages) {
            const QJsonObject message = QJsonDocument::fromJson(text).object();
            members += message.size();
        }
        if (members != qsizetype(messages->size()) * 2) {
            state.SkipWithError("a message did not parse");
            break;
        }
        benchmark::DoNotOptimize(members);
    }
}

// The parsing and merging the model does for "result-generated".
template <bool mediaRule>
class TranscriptSink
{
public:
    void receive(const QJsonObject& message)
    {
        for (const TranslationLine& line : RealtimeResultMessage::parseRealtimeLines(message, prefix, offsetMs)) {
            transcript.merge(line, mediaRule);
        }
    }
    qsizetype lineCount() const { return transcript.lines().size(); }

private:
    TranslationTranscript transcript;
};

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

// The handling the model does for each message of a running session of `mode`.
template <TranslationMode mode>
class ModelSink
{
public:
    ModelSink()
        : model(TranslationModel::Services{
              .clock = Clock::system(),
              .telemetry = {},
              .player = {},
              .preferences = {},
              .history = {},
              .historyFolder = {},
              .liveFlow = flow,
              .mediaFlow = flow,
              .filePanels = {},
          })
    {
        QObject::connect(&model, &TranslationModel::linesChanged, &model, [this] { ++changes; });
        model.configure(QUuid::createUuid());
        host.setMode(mode);
        host.setFileURL(QUrl::fromLocalFile(QStringLiteral("/media/meeting.mp4")));
        model.start();
        generation = model.generation();
    }
    ~ModelSink()
    {
        // The last delayed commit's timer goes with the model.
        QCoreApplication::processEvents();
    }
    void receive(const QJsonObject& message) { host.handleRealtimeMessage(message, generation, prefix, offsetMs); }
    qsizetype lineCount() const { return changes > 0 ? model.lines().size() : 0; }

private:
    std::shared_ptr<RunningFlow> flow = std::make_shared<RunningFlow>();
    TranslationModel model;
    TranslationSessionHost host{&model};
    QUuid generation;
    qsizetype changes = 0;
};

template <typename Sink>
void consume(benchmark::State& state)
{
    for (auto _ : state) {
        Sink sink;
        for (const QByteArray& text : *messages) {
            sink.receive(QJsonDocument::fromJson(text).object());
        }
        if (sink.lineCount() != sentences) {
            state.SkipWithError("the transcript does not hold one line per sentence");
            break;
        }
    }
}

constexpr auto configure = &timedRepetitions<15>;

} // namespace

int main(int argc, char** argv)
{
    // The model's delayed commit waits on timers of this thread's event loop.
    QCoreApplication application(argc, argv);
    const std::vector<QByteArray> texts = makeMessages();
    messages = &texts;
    qsizetype bytes = 0;
    for (const QByteArray& text : texts) {
        bytes += text.size();
    }

    benchmark::RegisterBenchmark("BareJsonParse", bareParse)->Apply(configure);
    benchmark::RegisterBenchmark("MediaLines", consume<TranscriptSink<true>>)->Apply(configure);
    benchmark::RegisterBenchmark("LiveLines", consume<TranscriptSink<false>>)->Apply(configure);
    benchmark::RegisterBenchmark("MediaModel", consume<ModelSink<TranslationMode::media>>)->Apply(configure);
    benchmark::RegisterBenchmark("LiveModel", consume<ModelSink<TranslationMode::microphone>>)->Apply(configure);

    initializeInterleaved(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nMilliseconds for %zu result messages (%lld bytes of JSON) into %d lines (fastest and median "
                "repetition):\n",
                texts.size(), static_cast<long long>(bytes), sentences);
    const auto bareMin = reporter.time("BareJsonParse", "min");
    const auto bareMedian = reporter.time("BareJsonParse");
    if (bareMin && bareMedian) {
        std::printf("  %-14s %8.2f %8.2f\n", "BareJsonParse", *bareMin, *bareMedian);
        for (const char* name : {"MediaLines", "LiveLines", "MediaModel", "LiveModel"}) {
            const auto min = reporter.time(name, "min");
            const auto median = reporter.time(name);
            if (!min || !median) {
                continue;
            }
            const double ratio = *min / *bareMin;
            std::printf("  %-14s %8.2f %8.2f   %.3f x bare (median %.3f x) (target at most 5: %s)\n", name, *min,
                        *median, ratio, *median / *bareMedian, ratio <= 5 ? "met" : "NOT met");
        }
    }
    benchmark::Shutdown();
    return 0;
}
