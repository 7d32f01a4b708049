/*
 * Feeds generated PCM to the encoder, takes the returned buffers apart into framed Opus packets,
 * and checks the framing's counts and, through libopus, the sound that comes back. Input comes
 * from tone, buffers go through parse or parseAll, and decode follows where the samples themselves
 * matter. The packets of one stream must stay in the order they were encoded, those of encode
 * before those of finish, because an Opus decoder carries state from one packet to the next.
 */
#include "audio/VideoAudioEncoder.h"

#include <opus.h>

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using Kind = VideoAudioEncoder::Failure::Kind;

// One packet with what its header says: how many decoded samples to skip at the start and how many
// to drop at the end.
struct FramedPacket
{
    int leading = 0;
    int trailing = 0;
    QByteArray opus;
};

// Splits one buffer into its framed packets; fails the test on a malformed header or a short tail.
std::vector<FramedPacket> parse(const QByteArray& buffer)
{
    std::vector<FramedPacket> packets;
    qsizetype at = 0;
    while (at < buffer.size()) {
        // Must come before the header is read, since the reads below do not check where the buffer
        // ends.
        if (buffer.size() - at < VideoAudioEncoder::headerBytes) {
            ADD_FAILURE() << "a header cut short at " << at;
            break;
        }
        const auto* header = reinterpret_cast<const uchar*>(buffer.constData() + at);
        // The header is three unsigned 16-bit little-endian numbers: the packet's length, the
        // samples to skip, and the samples to drop.
        const int length = qFromLittleEndian<quint16>(header);
        FramedPacket packet;
        packet.leading = qFromLittleEndian<quint16>(header + 2);
        packet.trailing = qFromLittleEndian<quint16>(header + 4);
        at += VideoAudioEncoder::headerBytes;
        // Without the last test, mid would quietly return a shorter packet. The packets read so
        // far are still returned, but the test is already marked as failed.
        if (length < 1 || length > VideoAudioEncoder::maxPacketBytes || buffer.size() - at < length) {
            ADD_FAILURE() << "a packet of " << length << " bytes at " << at;
            break;
        }
        packet.opus = buffer.mid(at, length);
        at += length;
        packets.push_back(packet);
    }
    return packets;
}

// Each buffer is parsed on its own, so a packet split across two buffers counts as a failure.
std::vector<FramedPacket> parseAll(const std::vector<QByteArray>& buffers)
{
    std::vector<FramedPacket> packets;
    for (const QByteArray& buffer : buffers) {
        const std::vector<FramedPacket> some = parse(buffer);
        packets.insert(packets.end(), some.begin(), some.end());
    }
    return packets;
}

// A 440 Hz tone at half scale, as little-endian PCM.
QByteArray tone(int samples, int from = 0)
{
    QByteArray pcm(qsizetype(samples) * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        // Time runs on from sample `from`, so tone(16000, 16000) continues the wave where
        // tone(16000) stopped.
        const double t = double(from + i) / VideoAudioEncoder::sampleRate;
        const auto value = static_cast<qint16>(std::lround(16000 * std::sin(2 * M_PI * 440 * t)));
        qToLittleEndian<qint16>(value, pcm.data() + 2 * qsizetype(i));
    }
    return pcm;
}

std::vector<qint16> samplesOf(const QByteArray& pcm)
{
    std::vector<qint16> samples(size_t(pcm.size() / 2));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
    }
    return samples;
}

// What a receiver does: decodes every packet with libopus, skips the leading samples and drops the
// trailing ones as the framing says.
std::vector<qint16> decode(const std::vector<FramedPacket>& packets)
{
    int error = OPUS_OK;
    OpusDecoder* decoder = opus_decoder_create(VideoAudioEncoder::sampleRate, 1, &error);
    EXPECT_EQ(error, OPUS_OK);
    std::vector<qint16> out;
    int skip = 0;
    int drop = 0;
    for (const FramedPacket& packet : packets) {
        // 5760 samples are 120 ms at 48 kHz, the longest packet at the highest rate, so a longer
        // frame than expected still fits and shows up in the check below.
        std::vector<opus_int16> frame(5760);
        const int decoded = opus_decode(decoder, reinterpret_cast<const unsigned char*>(packet.opus.constData()),
                                        int(packet.opus.size()), frame.data(), int(frame.size()), 0);
        EXPECT_EQ(decoded, VideoAudioEncoder::frameSamples);
        // libopus reports an error as a negative number; taken as zero, it adds nothing instead of
        // forming a range that ends before it begins.
        out.insert(out.end(), frame.begin(), frame.begin() + std::max(decoded, 0));
        skip += packet.leading;
        drop += packet.trailing;
    }
    opus_decoder_destroy(decoder);
    // Otherwise the two iterators below would cross.
    if (skip + drop > int(out.size())) {
        ADD_FAILURE() << "more to skip and drop than decoded";
        return {};
    }
    return std::vector<qint16>(out.begin() + skip, out.end() - drop);
}

// Fails when `fn` returns normally or throws a Failure of another kind; an exception of another
// type is not caught here and reaches the test framework.
template <typename Fn>
void expectFailure(Kind kind, Fn fn)
{
    try {
        fn();
        ADD_FAILURE() << "no failure";
    } catch (const VideoAudioEncoder::Failure& failure) {
        EXPECT_EQ(failure, VideoAudioEncoder::Failure(kind));
    }
}

TEST(VideoAudioEncoderTest, ReadsTheLookaheadOfItsSettings)
{
    VideoAudioEncoder encoder;
    EXPECT_GE(encoder.delay(), 0);
    // Being shorter than a frame, the lookahead can be skipped entirely within the first packet.
    EXPECT_LT(encoder.delay(), VideoAudioEncoder::frameSamples);
    EXPECT_STREQ(VideoAudioEncoder::format, "opus");
}

TEST(VideoAudioEncoderTest, OneSecondIsOneBufferOfFiftyPacketsAndOnlyTheFirstSkips)
{
    VideoAudioEncoder encoder;
    const std::vector<QByteArray> first = encoder.encode(tone(16000));
    ASSERT_EQ(first.size(), 1u);
    const std::vector<FramedPacket> packets = parse(first[0]);
    // 16000 samples in frames of 320 make 50 packets.
    ASSERT_EQ(packets.size(), 50u);
    EXPECT_EQ(packets[0].leading, encoder.delay());
    for (size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].trailing, 0) << i;
        if (i > 0) {
            EXPECT_EQ(packets[i].leading, 0) << i;
        }
    }
    // The next second skips nothing: the lookahead is sent once per encoder.
    const std::vector<FramedPacket> next = parseAll(encoder.encode(tone(16000, 16000)));
    ASSERT_EQ(next.size(), 50u);
    EXPECT_EQ(next[0].leading, 0);
}

TEST(VideoAudioEncoderTest, KeepsPartialFramesForTheNextCall)
{
    VideoAudioEncoder encoder;
    const QByteArray pcm = tone(640);
    // 600 bytes are 300 samples, 20 short of a frame. The 680 bytes that follow complete two
    // frames at once.
    EXPECT_TRUE(encoder.encode(pcm.left(600)).empty());
    const std::vector<QByteArray> buffers = encoder.encode(pcm.mid(600));
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(parse(buffers[0]).size(), 2u);
    // Nothing was left pending: finish only adds what the lookahead needs.
    const std::vector<FramedPacket> last = parseAll(encoder.finish());
    ASSERT_EQ(last.size(), 1u);
    // The added frame still brings out as many real samples as the lookahead is long; the rest of
    // it is padding.
    EXPECT_EQ(last[0].trailing, VideoAudioEncoder::frameSamples - encoder.delay());
}

TEST(VideoAudioEncoderTest, GroupsLongInputInBuffersOfFifty)
{
    VideoAudioEncoder encoder;
    // 120 whole frames go out as 50, 50 and 20 packets; the 100 samples left over stay pending and
    // appear in no buffer.
    const std::vector<QByteArray> buffers = encoder.encode(tone(120 * 320 + 100));
    ASSERT_EQ(buffers.size(), 3u);
    EXPECT_EQ(parse(buffers[0]).size(), 50u);
    EXPECT_EQ(parse(buffers[1]).size(), 50u);
    EXPECT_EQ(parse(buffers[2]).size(), 20u);
}

TEST(VideoAudioEncoderTest, OddInputChangesNothing)
{
    VideoAudioEncoder encoder;
    // 641 bytes are 320 samples and half of another.
    expectFailure(Kind::invalidPCM, [&] { encoder.encode(QByteArray(641, '\1')); });
    // Had the refused bytes been kept, this frame would start with them, and the counts would be off.
    const QByteArray pcm = tone(16000);
    const std::vector<FramedPacket> packets = parseAll(encoder.encode(pcm));
    ASSERT_EQ(packets.size(), 50u);
    EXPECT_EQ(packets[0].leading, encoder.delay());
    std::vector<FramedPacket> all = packets;
    const std::vector<FramedPacket> last = parseAll(encoder.finish());
    all.insert(all.end(), last.begin(), last.end());
    // 51 packets decode to 16320 samples. The skip at the start and the drop at the end add up to
    // one frame, 320, which leaves 16000.
    EXPECT_EQ(decode(all).size(), 16000u);
}

// One input length to try. The name becomes part of the test's name, so it must keep to letters,
// digits and underscores.
struct Ending
{
    const char* name;
    int inputSamples;
};

class VideoAudioEncoderEndingTest : public ::testing::TestWithParam<Ending>
{
};

// Whatever the input's length and however it arrives, the receiver gets exactly the input's samples
// back: the lookahead is skipped once, and only the frames of padding say what to drop.
TEST_P(VideoAudioEncoderEndingTest, ADecoderGetsExactlyTheInputBack)
{
    const int count = GetParam().inputSamples;
    VideoAudioEncoder encoder;
    const QByteArray pcm = tone(count);
    std::vector<FramedPacket> packets;
    // In pieces of 1000 bytes, so frames straddle the calls.
    for (qsizetype at = 0; at < pcm.size(); at += 1000) {
        const std::vector<FramedPacket> some = parseAll(encoder.encode(pcm.mid(at, 1000)));
        packets.insert(packets.end(), some.begin(), some.end());
    }
    const size_t encoded = packets.size();
    const std::vector<FramedPacket> last = parseAll(encoder.finish());
    packets.insert(packets.end(), last.begin(), last.end());

    const int delay = encoder.delay();
    // Rounds up to whole frames that cover the input and the lookahead: 16000 samples and a
    // lookahead of 1 to 319 need 51.
    const int frames = (count + delay + VideoAudioEncoder::frameSamples - 1) / VideoAudioEncoder::frameSamples;
    ASSERT_EQ(int(packets.size()), frames);
    // encode gives out whole frames only: 480 samples make one packet there, and the other 160
    // wait for finish.
    EXPECT_EQ(encoded, size_t(count / VideoAudioEncoder::frameSamples));
    int trailing = 0;
    for (size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].leading, i == 0 ? delay : 0) << i;
        if (i < encoded) {
            EXPECT_EQ(packets[i].trailing, 0) << i;
        }
        trailing += packets[i].trailing;
    }
    // For 100 samples in one frame, this is 220 less the lookahead.
    EXPECT_EQ(trailing, frames * VideoAudioEncoder::frameSamples - count - delay);

    const std::vector<qint16> decoded = decode(packets);
    ASSERT_EQ(decoded.size(), size_t(count));
    // Aligned with the input: the tone comes back in phase (a lost or doubled skip would shift it by
    // a third of a period or more).
    const std::vector<qint16> input = samplesOf(pcm);
    // Together these give the normalized correlation, which is 1 for the same wave at any volume,
    // so a change of level by the lossy codec does not count against it.
    double product = 0;
    double energyIn = 0;
    double energyOut = 0;
    // Leaves out the first half frame, or half of a shorter input, where the codec is still
    // settling.
    for (size_t i = std::min<size_t>(count, 320) / 2; i < decoded.size(); ++i) {
        product += double(input[i]) * decoded[i];
        energyIn += double(input[i]) * input[i];
        energyOut += double(decoded[i]) * decoded[i];
    }
    // Inputs under ten frames are checked by their counts alone; of the lengths below, the last
    // three reach this comparison.
    if (count >= 3200) {
        EXPECT_GT(product / std::sqrt(energyIn * energyOut), 0.95);
    }
}

// The lengths fall on and between frame borders: 320, 16000 and 48320 are 1, 50 and 151 whole
// frames, while the others leave samples for finish to pad.
INSTANTIATE_TEST_SUITE_P(Lengths, VideoAudioEncoderEndingTest,
                         ::testing::Values(Ending{"oneSample", 1}, Ending{"hundredSamples", 100},
                                           Ending{"oneFrame", 320}, Ending{"aFrameAndAHalf", 480},
                                           Ending{"oneSecond", 16000}, Ending{"aSecondAndABit", 16100},
                                           Ending{"threeSecondsAndAFrame", 48320}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VideoAudioEncoderTest, AfterOneSecondFinishGivesOneFrameOfPadding)
{
    VideoAudioEncoder encoder;
    encoder.encode(tone(16000));
    const std::vector<QByteArray> last = encoder.finish();
    ASSERT_EQ(last.size(), 1u);
    const std::vector<FramedPacket> packets = parse(last[0]);
    ASSERT_EQ(packets.size(), 1u);
    // The skip already went out with the first packet of encode, so finish must not repeat it.
    EXPECT_EQ(packets[0].leading, 0);
    EXPECT_EQ(packets[0].trailing, VideoAudioEncoder::frameSamples - encoder.delay());
}

TEST(VideoAudioEncoderTest, FinishEndsTheInput)
{
    VideoAudioEncoder empty;
    EXPECT_TRUE(empty.encode(QByteArray()).empty());
    // An encoder that never got a sample has no lookahead to bring out either, yet this call still
    // ends its input.
    EXPECT_TRUE(empty.finish().empty());
    expectFailure(Kind::alreadyFinished, [&] { empty.encode(tone(320)); });

    VideoAudioEncoder used;
    used.encode(tone(100));
    EXPECT_EQ(parseAll(used.finish()).size(), 1u);
    // Finishing again is allowed and gives nothing; only encode is refused from here on.
    EXPECT_TRUE(used.finish().empty());
    // Even empty input is refused now, though an unfinished encoder accepts it.
    expectFailure(Kind::alreadyFinished, [&] { used.encode(QByteArray()); });
}

// Calls from several threads run one at a time: every frame is encoded once, and only the very
// first packet carries the lookahead.
TEST(VideoAudioEncoderTest, CallsFromSeveralThreadsRunOneAtATime)
{
    VideoAudioEncoder encoder;
    constexpr int threads = 4;
    constexpr int calls = 25;
    // Sized before the threads start, so that each can append to its own element without a lock.
    std::vector<std::vector<QByteArray>> results(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < calls; ++i) {
                // One and a half frames per call, so frames are made up of samples from different
                // calls, often of different threads.
                const std::vector<QByteArray> buffers = encoder.encode(tone(480));
                results[size_t(t)].insert(results[size_t(t)].end(), buffers.begin(), buffers.end());
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    int packets = 0;
    int skipping = 0;
    for (const auto& buffers : results) {
        for (const FramedPacket& packet : parseAll(buffers)) {
            ++packets;
            skipping += packet.leading > 0 ? 1 : 0;
        }
    }
    // 100 calls of 480 samples make 48000, exactly 150 frames, so nothing stays pending and finish
    // is not needed for the count.
    EXPECT_EQ(packets, threads * calls * 480 / 320);
    // Which thread gets the first packet is open, so the skips are counted over all of them.
    EXPECT_EQ(skipping, encoder.delay() > 0 ? 1 : 0);
}

} // namespace
