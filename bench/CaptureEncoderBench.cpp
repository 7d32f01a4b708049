// Encoding 60 s of 48 kHz mono PCM into the recorder's AAC .m4a (24000 Hz, mono, 64 kbit/s): the
// recorder's encoder fed in 20 ms pieces as a device hands them over, and the whole recorder with
// its meter and worker thread, beside a bare FFmpeg loop (libswresample, libavcodec's "aac", the
// "ipod" muxer) that does the same work in one pass. Target: at most 1.15 times the bare loop's time.
#include "InterleavedStart.h"
#include "RatioReporter.h"
#include "dictation/CaptureEncoder.h"
#include "dictation/MacAudioRecorder.h"
#include "support/AwaitTask.h"
#include "support/FakeMicrophone.h"
#include "support/VirtualClock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Samples are 16-bit mono, so a frame is 2 bytes: the whole minute is 2,880,000 frames in
// 5,760,000 bytes, and halving a byte count gives frames.
constexpr int inputRate = 48000;
constexpr int seconds = 60;
// 20 ms: what a sound server typically hands over at a time.
constexpr int pieceFrames = inputRate / 50;

// Both pointers refer to locals of main, which must set them before the benchmarks run, since
// these dereference them unchecked.
QTemporaryDir* scratch = nullptr;
QByteArray* pcm = nullptr;
int fileNumber = 0;

QString nextPath()
{
    // The counter goes up before use and is never reset, so names start at bench-1.m4a and no two
    // encodes share a file.
    return scratch->filePath(QStringLiteral("bench-%1.m4a").arg(++fileNumber));
}

// Resample, encode and mux in one pass, with nothing around it.
bool bareEncode(const QByteArray& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "ipod", path.constData()) < 0) {
        return false;
    }
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    AVCodecContext* codec = avcodec_alloc_context3(aac);
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = 24000;
    codec->bit_rate = 64000;
    codec->time_base = AVRational{1, 24000};
    av_channel_layout_default(&codec->ch_layout, 1);
    // The MP4 family keeps the codec's setup data in the file header, not in the packets. The flag
    // has to be set before avcodec_open2, and the parameters copied to the stream after it, so
    // that this data goes along.
    codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(codec, aac, nullptr) >= 0;
    AVStream* stream = avformat_new_stream(format, nullptr);
    avcodec_parameters_from_context(stream->codecpar, codec);
    // Only a request: avformat_write_header may choose another time base, which is why drain
    // rescales each packet's timestamps.
    stream->time_base = codec->time_base;
    ok = ok && avio_open(&format->pb, path.constData(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(format, nullptr) >= 0;

    SwrContext* resampler = nullptr;
    AVChannelLayout mono{};
    av_channel_layout_default(&mono, 1);
    swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_FLTP, 24000, &mono, AV_SAMPLE_FMT_S16, inputRate, 0, nullptr);
    swr_init(resampler);
    const int inputFrames = int(pcm->size() / 2);
    // swr_get_out_samples gives an upper bound for the whole input, here around 1,440,000 samples
    // as the rate halves, so the vector never has to grow while pointers into it are in use.
    std::vector<float> resampled(size_t(swr_get_out_samples(resampler, inputFrames)) + 1024);
    auto* out = reinterpret_cast<uint8_t*>(resampled.data());
    const auto* in = reinterpret_cast<const uint8_t*>(pcm->constData());
    // In blocks that stay in the cache; a single call over the whole minute is slower.
    int count = 0;
    constexpr int block = 4096;
    // count is both the samples produced so far and the next write position. 2,880,000 frames make
    // 703 full blocks and a last one of 512, which std::min cuts to size.
    for (int start = 0; start < inputFrames; start += block) {
        out = reinterpret_cast<uint8_t*>(resampled.data() + count);
        in = reinterpret_cast<const uint8_t*>(pcm->constData()) + std::ptrdiff_t(start) * 2;
        count += swr_convert(resampler, &out, int(resampled.size()) - count, &in, std::min(block, inputFrames - start));
    }
    out = reinterpret_cast<uint8_t*>(resampled.data() + count);
    // Null input flushes the samples the resampler still holds back for its filter; without this
    // call the end of the sound would be missing.
    count += swr_convert(resampler, &out, int(resampled.size()) - count, nullptr, 0);

    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // Takes every packet the encoder has ready and stops at the first negative result, be it
    // "needs more input" or "end of stream". After a failed write, packets are still received and
    // released but no longer written.
    const auto drain = [&] {
        while (avcodec_receive_packet(codec, packet) >= 0) {
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = 0;
            ok = ok && av_write_frame(format, packet) >= 0;
            av_packet_unref(packet);
        }
    };
    frame->nb_samples = 1024;
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = 24000;
    av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    for (int start = 0; ok && start < count; start += 1024) {
        // The encoder may still hold a reference to the buffer sent last time; this gives the
        // frame a buffer of its own before the samples are overwritten.
        ok = av_frame_make_writable(frame) >= 0;
        // Only the last frame may be shorter than 1024: a count of 1,440,000 would give 1406 full
        // frames and one of 256.
        frame->nb_samples = std::min(1024, count - start);
        std::copy_n(resampled.data() + start, frame->nb_samples, reinterpret_cast<float*>(frame->data[0]));
        // The codec's time base is 1/24000 s, so the sample index serves as the timestamp.
        frame->pts = start;
        ok = ok && avcodec_send_frame(codec, frame) >= 0;
        drain();
    }
    // A null frame tells the encoder that the input has ended, so the drain after it also gets the
    // packets it was holding back.
    avcodec_send_frame(codec, nullptr);
    drain();
    // The trailer completes the file through format->pb, so it must come after the last packet and
    // before the close.
    ok = ok && av_write_trailer(format) >= 0;
    avio_closep(&format->pb);
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&resampler);
    avcodec_free_context(&codec);
    avformat_free_context(format);
    return ok;
}

void bare(benchmark::State& state)
{
    for (auto _ : state) {
        const QString path = nextPath();
        if (!bareEncode(QFile::encodeName(path))) {
            state.SkipWithError("bare encode failed");
            break;
        }
        // Deleting the file is kept out of the measured time.
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
}

void encoder(benchmark::State& state)
{
    const auto* samples = reinterpret_cast<const std::int16_t*>(pcm->constData());
    const std::int64_t frames = pcm->size() / 2;
    for (auto _ : state) {
        const QString path = nextPath();
        try {
            // The last argument is 295 s in frames, 14,160,000, far above the 2,880,000 written
            // here. The encoder lives inside the try block, so its construction and destruction
            // are timed along with the writes.
            CaptureEncoder capture(path, inputRate, 1, std::int64_t{295} * inputRate);
            // 960 frames at a time make 3000 writes for the minute.
            for (std::int64_t start = 0; start < frames; start += pieceFrames) {
                capture.write(samples + start, std::min<std::int64_t>(pieceFrames, frames - start));
            }
            capture.finish();
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
}

// The whole recorder: pieces arrive on the UI thread, the meter reads them, the worker encodes,
// and the stop waits for the finished file.
void recorder(benchmark::State& state)
{
    auto microphone = std::make_unique<FakeMicrophone>();
    // The raw pointer is taken before ownership moves into the recorder, because the loop feeds
    // the device directly; it is valid only while that microphone exists.
    FakeMicrophone* device = microphone.get();
    device->format = Microphone::Format{inputRate, 1};
    MacAudioRecorder recorder(std::make_shared<VirtualClock>(), std::move(microphone), std::nullopt);
    std::vector<QByteArray> pieces;
    // The pieces are copied out before the timed loop, 1920 bytes each, so that slicing does not
    // count as the recorder's work.
    for (qsizetype start = 0; start < pcm->size(); start += pieceFrames * 2) {
        pieces.push_back(pcm->mid(start, pieceFrames * 2));
    }
    for (auto _ : state) {
        try {
            awaitTask(recorder.start());
            for (const QByteArray& piece : pieces) {
                device->feed(piece);
            }
            // A stop that yields nothing counts as a failure; otherwise a run without a recording
            // would be reported as a fast one.
            if (!awaitTask(recorder.stop())) {
                state.SkipWithError("no file");
                break;
            }
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}

// Each repetition averages two iterations, and main prints the median of the seven repetitions.
constexpr int repetitions = 7;

// The names given to these three benchmarks must match the strings main uses to look up their
// times.
BENCHMARK(bare)
    ->Name("BareFFmpegEncode")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2)
    ->Repetitions(repetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(encoder)
    ->Name("CaptureEncoder")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2)
    ->Repetitions(repetitions)
    ->DisplayAggregatesOnly();
// Wall-clock time matters most here: the encoding runs on a worker thread, whose work the main
// thread's CPU time would not show.
BENCHMARK(recorder)
    ->Name("MacAudioRecorder")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2)
    ->Repetitions(repetitions)
    ->DisplayAggregatesOnly();

} // namespace

int main(int argc, char** argv)
{
    // The recorder writes into the store of a data home of its own.
    QTemporaryDir directory;
    // The environment is set before QApplication is constructed, which reads the platform name;
    // with "offscreen" no display is needed.
    qputenv("XDG_DATA_HOME", QFile::encodeName(directory.filePath(QStringLiteral("data"))));
    QDir().mkpath(directory.filePath(QStringLiteral("data")));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    scratch = &directory;
    initializeInterleaved(argc, argv);

    // Speech-like test sound: a tone that swells and fades twice a second, at a moderate level.
    const Microphone::Format format{inputRate, 1};
    QByteArray sound = FakeMicrophone::tone(format, std::int64_t{seconds} * inputRate, 0.3, 220);
    auto* samples = reinterpret_cast<std::int16_t*>(sound.data());
    for (qsizetype i = 0; i < sound.size() / 2; ++i) {
        // The factor stays between 0 and 1, so the product cannot overflow 16 bits. It starts at
        // 0.5, peaks at sample 6000 (1/8 s) and reaches 0 at sample 18000.
        const double swell = 0.5 + 0.5 * std::sin(2 * 3.141592653589793 * 2 * double(i) / inputRate);
        samples[i] = static_cast<std::int16_t>(samples[i] * swell);
    }
    pcm = &sound;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Empty if the bare loop has no time, for example when a filter left it out; the other times
    // are then printed without a ratio.
    const auto bareTime = reporter.time("BareFFmpegEncode");
    std::printf("\nMilliseconds to encode %d s of %d Hz PCM (median of the repetitions):\n", seconds, inputRate);
    for (const char* name : {"BareFFmpegEncode", "CaptureEncoder", "MacAudioRecorder"}) {
        if (const auto value = reporter.time(name)) {
            std::printf("  %-20s %8.1f", name, *value);
            if (bareTime && std::string(name) != "BareFFmpegEncode") {
                // With 400 ms for the bare loop and 440 ms here, the ratio is 1.100 and the target
                // is met.
                const double ratio = *value / *bareTime;
                std::printf("   %.3f x bare (target at most 1.15: %s)", ratio, ratio <= 1.15 ? "met" : "NOT met");
            }
            std::printf("\n");
        }
    }
    benchmark::Shutdown();
    // The exit code does not depend on the ratios: a missed target shows only in the printed text.
    return 0;
}
