/*
 * Turns 16-bit samples, arriving in pieces of varying size, into framed Opus packets. encode()
 * collects the bytes in m_pending and passes whole frames to encodeFrame(), which writes header
 * and packet into the current buffer of a Groups; finish() pads and drains what is left.
 * m_inputSamples counts what came in and m_encodedSamples what went through libopus; together with
 * the lookahead they tell finish() how many frames are still due. Both calls share this state
 * under m_lock, and finish() ends the stream for good.
 */
#include "audio/VideoAudioEncoder.h"

#include <opus.h>

#include <array>
#include <cstring>

namespace {

// Low byte first: 300 (0x012c) becomes 2c 01. Higher bits are dropped, so a value must lie in 0 to
// 65535.
void appendUInt16(QByteArray& out, int value)
{
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>((value >> 8) & 0xff));
}

// Collects framed packets into buffers of a fixed number of packets.
class Groups
{
public:
    QByteArray& current() { return m_current; }

    // Must follow the append of a complete packet to current(), since a full buffer is closed here
    // and the next packet starts a new one.
    void packetAdded()
    {
        if (++m_count == VideoAudioEncoder::packetsPerBuffer) {
            m_groups.push_back(std::move(m_current));
            m_current = QByteArray();
            m_count = 0;
        }
    }

    std::vector<QByteArray> take()
    {
        // A partly filled last buffer is handed out too; without a packet in it nothing is added,
        // so no empty buffer is returned.
        if (m_count > 0) {
            m_groups.push_back(std::move(m_current));
        }
        return std::move(m_groups);
    }

private:
    std::vector<QByteArray> m_groups;
    QByteArray m_current;
    int m_count = 0;
};

// A libopus encoder for 16 kHz mono general audio at 32 kbit/s with variable bit rate, or nullptr.
OpusEncoder* createConfigured()
{
    int error = OPUS_OK;
    OpusEncoder* encoder = opus_encoder_create(VideoAudioEncoder::sampleRate, 1, OPUS_APPLICATION_AUDIO, &error);
    if (!encoder || error != OPUS_OK) {
        if (encoder) {
            opus_encoder_destroy(encoder);
        }
        return nullptr;
    }
    if (opus_encoder_ctl(encoder, OPUS_SET_BITRATE(32000)) != OPUS_OK ||
        opus_encoder_ctl(encoder, OPUS_SET_VBR(1)) != OPUS_OK) {
        opus_encoder_destroy(encoder);
        return nullptr;
    }
    return encoder;
}

// The encoder's lookahead in samples, or the request's negative error code.
int lookahead(OpusEncoder* encoder)
{
    opus_int32 value = 0;
    const int result = opus_encoder_ctl(encoder, OPUS_GET_LOOKAHEAD(&value));
    return result == OPUS_OK ? value : result;
}

} // namespace

const char* VideoAudioEncoder::Failure::what() const noexcept
{
    switch (kind) {
    case Kind::unavailable:
        return "VideoAudioEncoder.Failure.unavailable";
    case Kind::invalidPCM:
        return "VideoAudioEncoder.Failure.invalidPCM";
    case Kind::alreadyFinished:
        return "VideoAudioEncoder.Failure.alreadyFinished";
    case Kind::encodingFailed:
        return "VideoAudioEncoder.Failure.encodingFailed";
    }
    return "VideoAudioEncoder.Failure";
}

VideoAudioEncoder::VideoAudioEncoder()
{
    m_encoder = createConfigured();
    if (!m_encoder) {
        throw Failure(Failure::Kind::unavailable);
    }
    const int delay = lookahead(m_encoder);
    // The receiver skips the lookahead inside the first frame: a whole frame or more is refused.
    if (delay < 0 || delay >= frameSamples) {
        // The destructor does not run when a constructor throws, so the encoder is released here.
        opus_encoder_destroy(m_encoder);
        throw Failure(Failure::Kind::unavailable);
    }
    m_delay = delay;
}

VideoAudioEncoder::~VideoAudioEncoder()
{
    opus_encoder_destroy(m_encoder);
}

void VideoAudioEncoder::encodeFrame(qsizetype offset, int trailing, QByteArray& out)
{
    std::array<opus_int16, frameSamples> samples;
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_pending.constData() + offset);
    for (int i = 0; i < frameSamples; ++i) {
        // Built from unsigned bytes so that the low byte is not sign-extended into the high one:
        // 18 fc gives 0xfc18, which is -1000.
        samples[i] = static_cast<opus_int16>(static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    }
    std::array<unsigned char, maxPacketBytes> packet{};
    const opus_int32 length = opus_encode(m_encoder, samples.data(), frameSamples, packet.data(), maxPacketBytes);
    // Checked before anything is appended, so a failed frame leaves `out` and the sample count as
    // they were.
    if (length < 1) {
        throw Failure(Failure::Kind::encodingFailed);
    }
    appendUInt16(out, length);
    // The count is still zero for the stream's first packet alone, as it grows below once a packet
    // is written.
    appendUInt16(out, m_encodedSamples == 0 ? m_delay : 0);
    appendUInt16(out, trailing);
    out.append(reinterpret_cast<const char*>(packet.data()), length);
    m_encodedSamples += frameSamples;
}

std::vector<QByteArray> VideoAudioEncoder::encode(const QByteArray& pcm)
{
    const std::lock_guard guard(m_lock);
    if (m_finished) {
        throw Failure(Failure::Kind::alreadyFinished);
    }
    if (pcm.size() % 2 != 0) {
        throw Failure(Failure::Kind::invalidPCM);
    }
    m_inputSamples += pcm.size() / 2;
    m_pending.append(pcm);

    Groups groups;
    // Consumed frames leave the pending bytes in one move at the end, also when a frame fails (the
    // failing frame itself stays).
    qsizetype offset = 0;
    try {
        while (m_pending.size() - offset >= frameBytes) {
            encodeFrame(offset, 0, groups.current());
            offset += frameBytes;
            groups.packetAdded();
        }
    } catch (...) {
        m_pending.remove(0, offset);
        throw;
    }
    m_pending.remove(0, offset);
    return groups.take();
}

std::vector<QByteArray> VideoAudioEncoder::finish()
{
    const std::lock_guard guard(m_lock);
    if (m_finished) {
        return {};
    }
    // Set before encoding, so the encoder stays finished even when a frame below throws.
    m_finished = true;
    if (m_inputSamples == 0) {
        return {};
    }
    // Enough samples that, once the first `delay` are skipped, every input sample is decoded.
    const std::int64_t target = m_inputSamples + m_delay;
    Groups groups;
    qsizetype offset = 0;
    try {
        // With a delay of 104 and 639 input samples the target is 743. If encode() has done 320,
        // the first frame here reaches 640 with nothing beyond, and a second one of pure silence
        // reaches 960 and drops 217: 960 - 104 - 217 = 639.
        while (m_encodedSamples < target) {
            if (m_pending.size() - offset < frameBytes) {
                m_pending.append(QByteArray(offset + frameBytes - m_pending.size(), '\0'));
            }
            // At most 319, because the loop runs only while m_encodedSamples is below the target.
            const std::int64_t beyond = m_encodedSamples + frameSamples - target;
            encodeFrame(offset, beyond > 0 ? static_cast<int>(beyond) : 0, groups.current());
            offset += frameBytes;
            groups.packetAdded();
        }
    } catch (...) {
        m_pending.remove(0, offset);
        throw;
    }
    m_pending.clear();
    return groups.take();
}
