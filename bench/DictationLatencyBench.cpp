// One whole dictation, repeated, on the test session's desktop (run it inside scripts/test-session on
// the xcb platform): the shortcut held through XTest while the virtual microphone plays speech, the
// service on a FakeService that answers every upload at once with a finished job, the text pasted
// into the text-fields program. It prints the median of each latency mark the client writes, and the
// client's own share of "stop_to_insertion" (the service's time to answer the upload taken off)
// beside a floor measured in the same run from bare pieces doing the same work:
//   - finalising the same AAC recording with bare libavformat (its packets muxed again, trailer written),
//   - one bare libcurl POST of the same upload body to the same server,
//   - one XTest Control+V into the same field, until the field shows the text over AT-SPI.
// Target: the client's share at most 1.5 times the floor, and under 150 ms at the median on an idle
// machine.
#include "DictationRig.h"

#include "dictation/PlatformCallRunner.h"
#include "support/LogCapture.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <curl/curl.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace dictation_rig;

namespace {

using Clocked = std::chrono::steady_clock;

DictationRig* rig = nullptr;
LogCapture* logs = nullptr;
QByteArray* speech = nullptr;
QTemporaryDir* scratch = nullptr;
// The last upload's body and its recording, for the bare pieces.
QByteArray* uploadBody = nullptr;
QString* recording = nullptr;

// Every mark of every dictation, in milliseconds.
std::map<std::string, std::vector<double>> marks;
std::vector<double> clientShare;
std::map<std::string, std::vector<double>> floors;

const QString spokenText = QStringLiteral("Meet me at noon.");

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double millisecondsSince(Clocked::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clocked::now() - start).count();
}

void serveFor(std::chrono::milliseconds duration)
{
    QElapsedTimer timer;
    timer.start();
    while (!timer.hasExpired(duration.count())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// The upload's request part, the recording's bytes and the request id of the last dictation.
bool keepLastUpload(QString* requestID)
{
    const auto requests = rig->service.requests();
    const auto upload = std::find_if(requests.rbegin(), requests.rend(), [](const FakeService::Request& request) {
        return request.method == "POST" && request.path == u"/v1/input";
    });
    if (upload == requests.rend()) {
        return false;
    }
    *uploadBody = upload->body;
    *requestID = QString::fromLatin1(upload->header("Idempotency-Key"));
    const QByteArray head = "Content-Type: audio/mp4\r\n\r\n";
    const qsizetype start = upload->body.indexOf(head);
    if (start < 0) {
        return false;
    }
    const QByteArray audio = upload->body.mid(start + head.size());
    QFile file(*recording);
    return file.open(QIODevice::WriteOnly) && file.write(audio.left(audio.lastIndexOf("\r\n--"))) > 0;
}

void BM_Dictation(benchmark::State& state)
{
    static const QRegularExpression line(QStringLiteral("^stage=(\\S+) request=(\\S+) elapsed_ms=(\\S+)$"));
    for (auto _ : state) {
        rig->fields.focus(QStringLiteral("plain"));
        rig->fields.set(QStringLiteral("plain"), QString(), 0);
        logs->clear();
        const DictationPhase phase = rig->dictate(*speech);
        // The marks run from the user's release of the keys, not from the benchmark's loop.
        state.SetIterationTime(0);
        if (phase != DictationPhase::delivered || rig->fields.value(QStringLiteral("plain")) != spokenText) {
            state.SkipWithError("the dictation did not deliver the text");
            return;
        }
        QString requestID;
        if (!keepLastUpload(&requestID)) {
            state.SkipWithError("no upload was recorded");
            return;
        }
        std::map<std::string, double> seen;
        for (const QString& message : logs->messages(QStringLiteral("app.quibrel.input.latency"))) {
            const auto match = line.match(message);
            if (!match.hasMatch()) {
                continue;
            }
            const QString request = match.captured(2);
            if (request != QLatin1String("none") && request != requestID) {
                continue;
            }
            const std::string stage = match.captured(1).toStdString();
            if (!seen.contains(stage)) {
                seen[stage] = match.captured(3).toDouble();
            }
        }
        for (const auto& [stage, value] : seen) {
            marks[stage].push_back(value);
        }
        if (seen.contains("stop_to_insertion")) {
            clientShare.push_back(seen["stop_to_insertion"] - seen["wait_response"]);
        }
        // Let the clipboard lease give the clipboard back before the next round.
        serveFor(std::chrono::milliseconds(800));
    }
}

// Muxes the recording's packets again into an .m4a and writes its trailer.
bool bareFinalize(const QByteArray& input, const QByteArray& output)
{
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, input.constData(), nullptr, nullptr) < 0) {
        return false;
    }
    avformat_find_stream_info(in, nullptr);
    AVFormatContext* out = nullptr;
    avformat_alloc_output_context2(&out, nullptr, "ipod", output.constData());
    AVStream* stream = avformat_new_stream(out, nullptr);
    avcodec_parameters_copy(stream->codecpar, in->streams[0]->codecpar);
    stream->time_base = in->streams[0]->time_base;
    bool ok = avio_open(&out->pb, output.constData(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    while (ok && av_read_frame(in, packet) >= 0) {
        av_packet_rescale_ts(packet, in->streams[0]->time_base, stream->time_base);
        packet->stream_index = 0;
        ok = av_interleaved_write_frame(out, packet) >= 0;
        av_packet_unref(packet);
    }
    ok = ok && av_write_trailer(out) >= 0;
    av_packet_free(&packet);
    avio_closep(&out->pb);
    avformat_free_context(out);
    avformat_close_input(&in);
    return ok;
}

void BM_BareFinalize(benchmark::State& state)
{
    const QByteArray input = QFile::encodeName(*recording);
    const QByteArray output = QFile::encodeName(scratch->filePath(QStringLiteral("again.m4a")));
    for (auto _ : state) {
        const auto start = Clocked::now();
        if (!bareFinalize(input, output)) {
            state.SkipWithError("libavformat could not mux the recording");
            return;
        }
        const double elapsed = millisecondsSince(start);
        state.SetIterationTime(elapsed / 1000);
        floors["finalize"].push_back(elapsed);
    }
}

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

void BM_BareCurlPost(benchmark::State& state)
{
    rig->service.on("POST", QStringLiteral("/bench/upload"), FakeService::Reply::json("{\"data\":{}}"));
    const QByteArray url = rig->service.url(QStringLiteral("/bench/upload")).toEncoded();
    const QByteArray contentType = "Content-Type: multipart/form-data; boundary=bench";
    CURL* easy = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, contentType.constData());
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, uploadBody->constData());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(uploadBody->size()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    for (auto _ : state) {
        const auto start = Clocked::now();
        if (curl_easy_perform(easy) != CURLE_OK) {
            state.SkipWithError("the POST failed");
            break;
        }
        const double elapsed = millisecondsSince(start);
        state.SetIterationTime(elapsed / 1000);
        floors["post"].push_back(elapsed);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
}

void BM_BareXTestPaste(benchmark::State& state)
{
    // The accessibility calls run on one thread of their own, as text delivery makes them, so that
    // this thread serves the clipboard the field's program asks for.
    const std::shared_ptr<PlatformCallRunner> runner = PlatformCallRunner::dedicatedThread();
    std::unique_ptr<AtspiFocusedElementReader> reader;
    awaitTask(runner->run([&reader] { reader = std::make_unique<AtspiFocusedElementReader>(); }));
    for (auto _ : state) {
        rig->fields.focus(QStringLiteral("plain"));
        rig->fields.set(QStringLiteral("plain"), QString(), 0);
        QGuiApplication::clipboard()->setText(spokenText);
        serveFor(std::chrono::milliseconds(100));
        FocusedElementReader::ElementRef field;
        awaitTask(runner->run([&reader, &field] {
            if (const auto application = reader->activeApplication()) {
                field = reader->focusedElement(*application);
            }
        }));
        if (!field) {
            state.SkipWithError("no focused field over AT-SPI");
            return;
        }
        const auto start = Clocked::now();
        rig->keyboard.pressKeysym(XK_Control_L);
        rig->keyboard.pressKeysym(XK_v);
        rig->keyboard.releaseKeysym(XK_v);
        rig->keyboard.releaseKeysym(XK_Control_L);
        bool arrived = false;
        double elapsed = 0;
        awaitTask(runner->run([&] {
            while (!arrived && millisecondsSince(start) < 3000) {
                arrived = reader->value(field) == spokenText;
                if (!arrived) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            elapsed = millisecondsSince(start);
        }));
        if (!arrived) {
            state.SkipWithError("the paste did not arrive");
            return;
        }
        state.SetIterationTime(elapsed / 1000);
        floors["paste"].push_back(elapsed);
    }
    awaitTask(runner->run([&reader] { reader.reset(); }));
}

BENCHMARK(BM_Dictation)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFinalize)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareCurlPost)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareXTestPaste)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

void report()
{
    std::printf("\nMedian of each latency mark over %zu dictations (ms):\n",
                marks.contains("stop_to_insertion") ? marks["stop_to_insertion"].size() : size_t(0));
    for (const auto& [stage, values] : marks) {
        std::printf("  %-28s %9.2f\n", stage.c_str(), median(values));
    }
    const double finalize = median(floors["finalize"]);
    const double post = median(floors["post"]);
    const double paste = median(floors["paste"]);
    const double floor = finalize + post + paste;
    const double share = median(clientShare);
    std::printf("\nFloor: bare finalize %.2f + bare POST %.2f + bare XTest paste %.2f = %.2f ms\n", finalize, post,
                paste, floor);
    std::printf("Client's share of stop_to_insertion (median, service time taken off): %.2f ms\n", share);
    std::printf("Ratio to the floor: %.2f (target at most 1.5); under 150 ms: %s\n", floor > 0 ? share / floor : 0.0,
                share < 150 ? "yes" : "no");
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QTemporaryDir homes;
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString path = homes.filePath(QString::fromLatin1(variable).toLower());
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir directory;
    scratch = &directory;
    QByteArray body;
    uploadBody = &body;
    QString file = directory.filePath(QStringLiteral("recording.m4a"));
    recording = &file;
    QByteArray spoken = speechPcm(spokenText);
    speech = &spoken;
    if (spoken.isEmpty()) {
        std::fprintf(stderr, "espeak-ng and ffmpeg are needed for the speech\n");
        return 1;
    }
    LogCapture capture;
    logs = &capture;
    DictationRig dictation;
    if (const auto why = dictation.start()) {
        std::fprintf(stderr, "cannot run: %s (run inside scripts/test-session)\n", qPrintable(*why));
        return 1;
    }
    dictation.answerWith(spokenText);
    rig = &dictation;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report();
    rig = nullptr;
    return 0;
}
