/*
 * Runs SystemAudioCapture against a fake audio source, so no sound server is needed. The fixture
 * gives the fake to the capture and keeps a raw pointer to it; a test plays the server's part
 * through that pointer and reads the PCM that comes out of onPCM. Preparing with start() comes
 * before startCapturing(), and a failure of either surfaces as an exception from awaitTask.
 * Conversion tests compare the number and level of the 16 kHz samples with what was played.
 * Failure reports travel through the event loop, so those tests must serve posted events before
 * they look at the result.
 */
#include "translation/SystemAudioCapture.h"

#include "core/TranslationServiceError.h"
#include "support/AwaitTask.h"
#include "support/FakeSystemAudioSource.h"
#include "support/PostedEvents.h"
#include "translation/SystemAudioStreamError.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <thread>
#include <vector>

namespace {

using CaptureFormat = SystemAudioSource::Format;
using SampleType = SystemAudioSource::SampleType;

// `frames` frames of a constant level (-1 … 1) on every channel, in the format's sample type.
QByteArray level(const CaptureFormat& format, std::int64_t frames, double value)
{
    // Samples, not frames: 441 stereo frames make 882 values. With one constant value on every
    // channel, neither interleaving nor mixing down to mono changes the level to expect.
    const auto count = static_cast<size_t>(frames * format.channelCount);
    if (format.sampleType == SampleType::float32) {
        const std::vector<float> samples(count, static_cast<float>(value));
        // The byte array copies the samples, so it stays valid after the vector is gone.
        return {reinterpret_cast<const char*>(samples.data()), static_cast<qsizetype>(count * sizeof(float))};
    }
    // The cast cuts towards zero, so -0.5 becomes -16383 rather than -16383.5; the tolerance of
    // the level checks covers this.
    const std::vector<std::int16_t> samples(count, static_cast<std::int16_t>(value * 32767));
    return {reinterpret_cast<const char*>(samples.data()), static_cast<qsizetype>(count * sizeof(std::int16_t))};
}

// What reached onPCM, as 16-bit samples, chunk by chunk.
struct SystemAudioCaptureTestReceived
{
    // Kept apart rather than joined on arrival, so that a test can note chunks.size() and later
    // read only what came after that point.
    std::vector<QByteArray> chunks;

    // Joins the chunks from index `fromChunk` on. An index equal to the number of chunks gives an
    // empty vector.
    std::vector<std::int16_t> samples(size_t fromChunk = 0) const
    {
        std::vector<std::int16_t> all;
        for (size_t i = fromChunk; i < chunks.size(); ++i) {
            const size_t at = all.size();
            // A chunk must hold whole samples of two bytes: 640 bytes add 320 values.
            all.resize(at + static_cast<size_t>(chunks[i].size()) / 2);
            std::memcpy(all.data() + at, chunks[i].constData(), static_cast<size_t>(chunks[i].size()));
        }
        return all;
    }
};

class SystemAudioCaptureTest : public ::testing::Test
{
protected:
    SystemAudioCaptureTest()
    {
        auto owned = std::make_unique<FakeSystemAudioSource>();
        // Taken before the move, which leaves `owned` empty.
        source = owned.get();
        capture = std::make_unique<SystemAudioCapture>(std::move(owned));
        capture->onPCM = [this](const QByteArray& pcm) { received.chunks.push_back(pcm); };
    }

    // The order matters: capturing can only start on a source that start() has prepared. An error
    // in either step leaves through awaitTask and fails the test.
    void startCapturing()
    {
        awaitTask(capture->start());
        awaitTask(capture->startCapturing());
    }

    // Plays about `seconds` of a constant level in whole buffers of `framesPerBuffer`; gives the
    // number of 16 kHz samples that much sound makes.
    size_t play(const CaptureFormat& format, int framesPerBuffer, double seconds, double value)
    {
        const QByteArray buffer = level(format, framesPerBuffer, value);
        // Rounded down to whole buffers, so the sound can be shorter than asked. One second at
        // 96000 Hz in buffers of 4801 frames is 19.99 buffers, hence 19, or 91219 frames.
        const int buffers = static_cast<int>(seconds * format.sampleRate / framesPerBuffer);
        for (int i = 0; i < buffers; ++i) {
            EXPECT_TRUE(source->deliver(format, buffer, framesPerBuffer));
        }
        // Counts the frames really delivered, not `seconds`: 91219 frames at 96000 Hz give 15203.
        // Multiplying before dividing keeps the fraction until the end, and the 64-bit product
        // leaves room for long sounds.
        return static_cast<size_t>(std::int64_t{buffers} * framesPerBuffer * 16000 / format.sampleRate);
    }

    // Not owned: it points into `capture` and dangles once that is reset.
    FakeSystemAudioSource* source = nullptr;
    std::unique_ptr<SystemAudioCapture> capture;
    SystemAudioCaptureTestReceived received;
};

TEST_F(SystemAudioCaptureTest, PreparesTheMonitorAt48kMonoAndDeliversOnlyOnceCapturing)
{
    awaitTask(capture->start());
    EXPECT_EQ(source->prepares, 1);
    EXPECT_EQ(source->requested.sampleRate, 48000);
    EXPECT_EQ(source->requested.channelCount, 1);
    // start() only prepares; the stream must stay idle until startCapturing().
    EXPECT_FALSE(source->capturing());

    awaitTask(capture->startCapturing());
    EXPECT_TRUE(source->capturing());
}

// TEST_P needs a fixture with a parameter, while the TEST_F tests use the base without one.
// Deriving shares the setup between both kinds.
class SystemAudioCapturePrepareTest : public SystemAudioCaptureTest,
                                      public ::testing::WithParamInterface<SystemAudioSource::PrepareStatus>
{
};

// Both statuses, no output and a failed preparation, must end in the same error.
TEST_P(SystemAudioCapturePrepareTest, FailsWithTheNetworkError)
{
    source->prepareResult = {GetParam(), QStringLiteral("Connection refused")};
    try {
        awaitTask(capture->start());
        // FAIL records the failure and returns from the test. An exception of another type passes
        // the catch below and fails the test as well.
        FAIL() << "start succeeded";
    } catch (const TranslationServiceError& error) {
        EXPECT_EQ(error, TranslationServiceError::network());
    }
    // Nothing prepared, so nothing can start either.
    EXPECT_THROW(awaitTask(capture->startCapturing()), TranslationServiceError);
    EXPECT_FALSE(source->capturing());
}

INSTANTIATE_TEST_SUITE_P(Statuses, SystemAudioCapturePrepareTest,
                         ::testing::Values(SystemAudioSource::PrepareStatus::noOutput,
                                           SystemAudioSource::PrepareStatus::failed));

TEST_F(SystemAudioCaptureTest, AStreamThatCannotStartFailsWithTheNetworkError)
{
    // Here preparation succeeds and only the second step fails, so the error has to come from
    // startCapturing().
    source->startSucceeds = false;
    awaitTask(capture->start());
    try {
        awaitTask(capture->startCapturing());
        FAIL() << "capturing started";
    } catch (const TranslationServiceError& error) {
        EXPECT_EQ(error, TranslationServiceError::network());
    }
}

struct ConversionCase
{
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    CaptureFormat format;
    int framesPerBuffer;
    double level;

    // Found by GoogleTest through the argument's type; without it a failing case would be printed
    // as raw bytes.
    friend void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.name; }
};

class SystemAudioCaptureConversionTest : public SystemAudioCaptureTest,
                                         public ::testing::WithParamInterface<ConversionCase>
{
};

// One second of sound in any format the server may hand over comes out as one second at 16 kHz,
// mono, at the level that went in.
TEST_P(SystemAudioCaptureConversionTest, GivesOneSecondAt16kMono)
{
    const ConversionCase& c = GetParam();
    startCapturing();
    const size_t expectedCount = play(c.format, c.framesPerBuffer, 1.0, c.level);

    ASSERT_FALSE(received.chunks.empty());
    for (const QByteArray& chunk : received.chunks) {
        EXPECT_EQ(chunk.size() % 2, 0);
    }
    const std::vector<std::int16_t> samples = received.samples();
    // The converter holds back a few samples of its filter for the next buffer.
    EXPECT_LE(samples.size(), expectedCount);
    // For 16000 expected samples this accepts 15936 to 16000. The subtraction is unsigned, so the
    // sound played must make at least 64 samples.
    EXPECT_GE(samples.size(), expectedCount - 64);
    const double expected = c.level * 32767;
    // Only the second half is compared, which leaves the resampling filter time to settle after
    // the sound sets in.
    for (size_t i = samples.size() / 2; i < samples.size(); ++i) {
        // One percent of full scale, about 328 steps: a level of 0.25 is expected at 8191.75 and
        // passes from 7865 to 8519. ASSERT stops at the first wrong sample instead of reporting
        // thousands.
        ASSERT_NEAR(samples[i], expected, 0.01 * 32767) << "sample " << i;
    }
}

// Together the cases cover rates above, at and below 16 kHz, both sample types, one and two
// channels and levels of both signs. Buffers of 4801 frames do not convert to a whole number of
// output samples, so a remainder has to carry over between buffers.
INSTANTIATE_TEST_SUITE_P(
    Formats, SystemAudioCaptureConversionTest,
    ::testing::Values(ConversionCase{"monitor48kMonoFloat", {48000, 1, SampleType::float32}, 960, 0.25},
                      ConversionCase{"cd44kStereoInt", {44100, 2, SampleType::int16}, 441, -0.5},
                      ConversionCase{"already16kMonoInt", {16000, 1, SampleType::int16}, 320, 0.75},
                      ConversionCase{"low8kMonoFloat", {8000, 1, SampleType::float32}, 80, -0.125},
                      ConversionCase{"odd96kStereoFloatLargeBuffers", {96000, 2, SampleType::float32}, 4801, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemAudioCaptureTest, AFormatChangeBuildsANewConverter)
{
    startCapturing();
    play({48000, 1, SampleType::float32}, 960, 0.5, 0.25);
    // Marks where the first format's output ends; the second format is judged only on chunks from
    // here on.
    const size_t before = received.chunks.size();
    const size_t samplesBefore = received.samples().size();
    // 25 buffers of 960 frames are 24000 frames at 48 kHz, which make 8000 samples at 16 kHz.
    EXPECT_NEAR(static_cast<double>(samplesBefore), 8000, 64);

    // The same bytes read with the old converter would be float samples at the old rate: neither the
    // count nor the level would come out right.
    play({44100, 2, SampleType::int16}, 441, 0.5, -0.5);
    const std::vector<std::int16_t> after = received.samples(before);
    EXPECT_NEAR(static_cast<double>(after.size()), 8000, 64);
    for (size_t i = after.size() / 2; i < after.size(); ++i) {
        ASSERT_NEAR(after[i], -0.5 * 32767, 0.01 * 32767) << "sample " << i;
    }

    // And back again.
    const size_t between = received.chunks.size();
    // Returning to a format used before is a change too and must not go through the 44.1 kHz
    // stereo converter.
    play({48000, 1, SampleType::float32}, 960, 0.5, 0.25);
    const std::vector<std::int16_t> back = received.samples(between);
    EXPECT_NEAR(static_cast<double>(back.size()), 8000, 64);
    for (size_t i = back.size() / 2; i < back.size(); ++i) {
        ASSERT_NEAR(back[i], 0.25 * 32767, 0.01 * 32767) << "sample " << i;
    }
}

struct CapacityCase
{
    std::int64_t frames;
    int rate;
    // No value means that the capture must refuse to size such a buffer.
    std::optional<int> capacity;

    friend void PrintTo(const CapacityCase& c, std::ostream* out)
    {
        *out << c.frames << " frames at " << c.rate << " Hz";
    }
};

class SystemAudioCaptureCapacityTest : public ::testing::TestWithParam<CapacityCase>
{
};

// The capacity is frames * 16000 / rate, rounded down, plus 64. For 1000 frames at 44100 Hz that
// is 362 + 64 = 426; a single frame at 48000 Hz rounds to 0 and still gets 64.
TEST_P(SystemAudioCaptureCapacityTest, IsTheConvertedFramesAnd64)
{
    const CapacityCase& c = GetParam();
    EXPECT_EQ(SystemAudioCapture::outputCapacity(c.frames, c.rate), c.capacity);
}

// Held in 64 bits so that int32Max + 1 below is a real value and not an overflow.
constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();

// Besides ordinary sizes, the cases probe the limits. int32Max + 1 frames are refused for the
// input count alone, as their output at 48 kHz would fit. 2^32 frames would turn into 0 if cut to
// 32 bits and would then wrongly get a capacity of 64.
INSTANTIATE_TEST_SUITE_P(Buffers, SystemAudioCaptureCapacityTest,
                         ::testing::Values(CapacityCase{960, 48000, 384}, CapacityCase{441, 44100, 224},
                                           CapacityCase{1, 48000, 64}, CapacityCase{1000, 44100, 426},
                                           CapacityCase{0, 48000, 64}, CapacityCase{int32Max, 48000, 715827946},
                                           CapacityCase{960, 0, std::nullopt}, CapacityCase{960, -48000, std::nullopt},
                                           CapacityCase{int32Max + 1, 48000, std::nullopt},
                                           CapacityCase{std::int64_t{1} << 32, 16000, std::nullopt},
                                           // Fewer input frames than that, but at a low rate the output would not fit.
                                           CapacityCase{int32Max / 2, 8000, std::nullopt}));

TEST_F(SystemAudioCaptureTest, DropsBuffersItCannotSizeAndGoesOn)
{
    startCapturing();
    // Four bytes behind each: a capture that read the claimed length would read far past them.
    const QByteArray few(4, '\0');
    // A rate of zero gives no capacity. deliver still returns true for a dropped buffer: the
    // stream goes on, and only the output shows the drop.
    EXPECT_TRUE(source->deliver({0, 1, SampleType::float32}, few, 960));
    EXPECT_TRUE(source->deliver({48000, 1, SampleType::float32}, few, std::int64_t{1} << 32));
    // The frame count fits 32 bits, but at 8 kHz the output doubles to 2147483646 samples, and the
    // extra 64 go past the limit.
    EXPECT_TRUE(source->deliver({8000, 1, SampleType::int16}, few, int32Max / 2));
    // One float frame would fit the four bytes, so only the channel count of zero is wrong here.
    EXPECT_TRUE(source->deliver({48000, 0, SampleType::float32}, few, 1));
    EXPECT_TRUE(received.chunks.empty());

    // Ten buffers, 9600 frames in all, must give about 3200 samples: the dropped ones have not
    // spoiled the conversion.
    play({48000, 1, SampleType::float32}, 960, 0.2, 0.25);
    EXPECT_NEAR(static_cast<double>(received.samples().size()), 3200, 64);
}

TEST_F(SystemAudioCaptureTest, NothingArrivesAfterStop)
{
    startCapturing();
    play({48000, 1, SampleType::float32}, 960, 0.1, 0.25);
    const size_t chunks = received.chunks.size();
    // Without sound before the stop, an unchanged count after it would prove nothing.
    ASSERT_GT(chunks, 0u);

    awaitTask(capture->stop());
    EXPECT_EQ(source->stops, 1);
    // Once stopped, the source no longer takes the buffer, and deliver says so with false.
    EXPECT_FALSE(
        source->deliver({48000, 1, SampleType::float32}, level({48000, 1, SampleType::float32}, 960, 0.25), 960));
    EXPECT_EQ(received.chunks.size(), chunks);

    // A second stop is harmless, and a stopped capture does not start again.
    awaitTask(capture->stop());
    EXPECT_ANY_THROW(awaitTask(capture->startCapturing()));
    EXPECT_FALSE(source->capturing());
}

TEST_F(SystemAudioCaptureTest, AStreamThatStopsOnItsOwnIsReportedOnceOnTheCapturesThread)
{
    std::vector<QString> details;
    bool onOwnThread = true;
    capture->onFailure = [&](std::exception_ptr error) {
        // Combined with the earlier value, so that one call on a wrong thread is not hidden by a
        // later one on the right thread.
        onOwnThread = onOwnThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        try {
            // An exception_ptr cannot be looked into directly; rethrowing it is the way to reach
            // the detail.
            std::rethrow_exception(error);
        } catch (const SystemAudioStreamError& stopped) {
            details.push_back(stopped.detail);
        }
    };
    startCapturing();

    // Stands in for the server's own thread. Joining it first ensures that stopOnItsOwn has
    // returned before the posted events are served here.
    std::thread serverThread([this] { source->stopOnItsOwn(QStringLiteral("Connection terminated")); });
    serverThread.join();
    ASSERT_TRUE(servePostedEvents());
    ASSERT_EQ(details, std::vector<QString>{QStringLiteral("Connection terminated")});
    EXPECT_TRUE(onOwnThread);

    // A second end of the same stream must add nothing to `details`.
    source->stopOnItsOwn();
    ASSERT_TRUE(servePostedEvents());
    EXPECT_EQ(details.size(), 1u);
}

// What the owner does between the stream's end and the delivery of its report.
enum class Before
{
    clearingOnFailure,
    stopping,
    destroying,
};

class SystemAudioCaptureLateFailureTest : public SystemAudioCaptureTest, public ::testing::WithParamInterface<Before>
{
};

// The owner clears onFailure, stops or drops the capture while the report is on its way: it never
// arrives.
TEST_P(SystemAudioCaptureLateFailureTest, IsDropped)
{
    int failures = 0;
    capture->onFailure = [&failures](std::exception_ptr) { ++failures; };
    startCapturing();
    // No events are served between this call and the switch, so the report is still on its way
    // when the owner acts.
    source->stopOnItsOwn();
    switch (GetParam()) {
    case Before::clearingOnFailure:
        // The callback must be looked up on delivery; a copy taken when the report was sent would
        // still be called.
        capture->onFailure = nullptr;
        break;
    case Before::stopping:
        awaitTask(capture->stop());
        break;
    case Before::destroying:
        // This also destroys the fake, so `source` must not be used afterwards. The pending report
        // must not reach the destroyed capture.
        capture.reset();
        break;
    }
    // Gives a report that is still queued its chance to arrive; without this the count would be 0
    // in any case.
    ASSERT_TRUE(servePostedEvents());
    EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Owners, SystemAudioCaptureLateFailureTest,
                         ::testing::Values(Before::clearingOnFailure, Before::stopping, Before::destroying),
                         [](const auto& info) {
                             switch (info.param) {
                             case Before::clearingOnFailure:
                                 return std::string("clearingOnFailure");
                             case Before::stopping:
                                 return std::string("stopping");
                             case Before::destroying:
                                 // Leaves the switch for the return below it, so that every path
                                 // of the lambda gives a name.
                                 break;
                             }
                             return std::string("destroying");
                         });

} // namespace
