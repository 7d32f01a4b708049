// Encoding 60 s of 16 kHz mono PCM into framed Opus packets as the translation stream does (one
// encode per one-second chunk, then finish), beside a bare loop of opus_encode over the same
// samples with the same settings. Target: at most 1.05 times the bare loop's time, judged on the
// fastest repetition (the machine is shared; other work stretches single repetitions), with the
// median beside it.
#include "InterleavedStart.h"
#include "RatioReporter.h"
#include "audio/VideoAudioEncoder.h"

#include <opus.h>

#include <QByteArray>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int seconds = 60;
constexpr int rate = 16000;
QByteArray* pcm = nullptr;

void bare(benchmark::State& state)
{
    const auto* samples = reinterpret_cast<const opus_int16*>(pcm->constData());
    const int frames = int(pcm->size() / 2 / 320);
    std::vector<unsigned char> out(size_t(frames) * 1275);
    for (auto _ : state) {
        int error = OPUS_OK;
        OpusEncoder* encoder = opus_encoder_create(rate, 1, OPUS_APPLICATION_AUDIO, &error);
        opus_encoder_ctl(encoder, OPUS_SET_BITRATE(32000));
        opus_encoder_ctl(encoder, OPUS_SET_VBR(1));
        size_t written = 0;
        for (int frame = 0; frame < frames; ++frame) {
            const opus_int32 length =
                opus_encode(encoder, samples + std::ptrdiff_t(frame) * 320, 320, out.data() + written, 1275);
            if (length < 1) {
                state.SkipWithError("opus_encode failed");
                break;
            }
            written += size_t(length);
        }
        opus_encoder_destroy(encoder);
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(written);
    }
}

void encoder(benchmark::State& state)
{
    std::vector<QByteArray> chunks;
    for (qsizetype at = 0; at < pcm->size(); at += 32000) {
        chunks.push_back(pcm->mid(at, 32000));
    }
    for (auto _ : state) {
        try {
            VideoAudioEncoder encoder;
            qsizetype bytes = 0;
            for (const QByteArray& chunk : chunks) {
                for (const QByteArray& buffer : encoder.encode(chunk)) {
                    bytes += buffer.size();
                }
            }
            for (const QByteArray& buffer : encoder.finish()) {
                bytes += buffer.size();
            }
            benchmark::DoNotOptimize(bytes);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}

constexpr auto configure = &timedRepetitions<9>;

BENCHMARK(bare)->Name("BareOpusEncode")->Apply(configure);
BENCHMARK(encoder)->Name("VideoAudioEncoder")->Apply(configure);

} // namespace

int main(int argc, char** argv)
{
    // Speech-like test sound: a tone that swells and fades twice a second over a little noise.
    QByteArray sound(qsizetype(seconds) * rate * 2, Qt::Uninitialized);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 300);
    for (qsizetype i = 0; i < sound.size() / 2; ++i) {
        const double t = double(i) / rate;
        const double swell = 0.5 + 0.5 * std::sin(2 * M_PI * 2 * t);
        const double value = 9000 * swell * std::sin(2 * M_PI * 220 * t) + noise(random);
        qToLittleEndian<qint16>(static_cast<qint16>(std::lround(value)), sound.data() + 2 * i);
    }
    pcm = &sound;

    initializeInterleaved(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto bareMin = reporter.time("BareOpusEncode", "min");
    const auto encoderMin = reporter.time("VideoAudioEncoder", "min");
    const auto bareMedian = reporter.time("BareOpusEncode");
    const auto encoderMedian = reporter.time("VideoAudioEncoder");
    if (bareMin && encoderMin && bareMedian && encoderMedian) {
        const double ratio = *encoderMin / *bareMin;
        std::printf("\nMilliseconds to encode %d s of 16 kHz mono PCM (fastest and median repetition):\n"
                    "  BareOpusEncode     %8.2f %8.2f\n"
                    "  VideoAudioEncoder  %8.2f %8.2f   %.3f x bare (median %.3f x) (target at most 1.05: %s)\n",
                    seconds, *bareMin, *bareMedian, *encoderMin, *encoderMedian, ratio, *encoderMedian / *bareMedian,
                    ratio <= 1.05 ? "met" : "NOT met");
    }
    benchmark::Shutdown();
    return 0;
}
