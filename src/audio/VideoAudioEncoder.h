#pragma once

#include <QByteArray>
#include <QHashFunctions>

#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

struct OpusEncoder;

// Compresses 16 kHz mono PCM (signed 16-bit, little-endian) into Opus packets of 20 ms and frames
// each one for the translation stream: a 6-byte header of three little-endian 16-bit fields
// (packet length, samples to skip at the start, samples to drop at the end) followed by the packet.
// The first packet carries the encoder's lookahead as the samples to skip, and the frames that
// finish pads with silence carry how many of their samples lie beyond the input, so a receiver
// decodes exactly the samples it was given. Packets come back in buffers of 50 (one second).
//
// One encoder serves one stream start. Every call holds the encoder's lock for its whole length, so
// calls from several threads run one after another.
class VideoAudioEncoder
{
public:
    // The audio format the stream announces for what this encoder makes.
    static constexpr const char* format = "opus";

    static constexpr int sampleRate = 16000;
    static constexpr int frameSamples = 320;
    static constexpr int frameBytes = frameSamples * 2;
    static constexpr int maxPacketBytes = 1275;
    static constexpr int headerBytes = 6;
    static constexpr int packetsPerBuffer = 50;

    // Thrown by the encoder; carries no message of its own.
    class Failure : public std::exception
    {
    public:
        enum class Kind
        {
            unavailable,     // libopus could not create or configure the encoder
            invalidPCM,      // input of an odd number of bytes
            alreadyFinished, // input after finish
            encodingFailed,  // libopus returned an error or nothing for a frame
        };

        explicit Failure(Kind failureKind) : kind(failureKind) {}

        Kind kind;

        const char* what() const noexcept override;

        friend bool operator==(const Failure& a, const Failure& b) { return a.kind == b.kind; }
        friend size_t qHash(const Failure& failure, size_t seed = 0) { return qHash(int(failure.kind), seed); }
    };

    // Throws Failure::Kind::unavailable.
    VideoAudioEncoder();
    ~VideoAudioEncoder();
    VideoAudioEncoder(const VideoAudioEncoder&) = delete;
    VideoAudioEncoder& operator=(const VideoAudioEncoder&) = delete;

    // Encodes every whole frame of the PCM received so far and keeps the rest for the next call.
    // Throws alreadyFinished, invalidPCM (nothing changes then) or encodingFailed.
    std::vector<QByteArray> encode(const QByteArray& pcm);
    // Pads the last frame with silence, and adds frames until everything the decoder delays has come
    // out; marks the encoder finished. A second finish returns nothing. Throws encodingFailed.
    std::vector<QByteArray> finish();

    // The encoder's lookahead in samples, read once at creation (0 to 319).
    int delay() const { return m_delay; }

private:
    // Encodes the frame at the front of the pending bytes (from `offset`) and appends its framed
    // packet to `out`.
    void encodeFrame(qsizetype offset, int trailing, QByteArray& out);

    OpusEncoder* m_encoder = nullptr;
    int m_delay = 0;
    std::mutex m_lock;
    QByteArray m_pending;
    std::int64_t m_inputSamples = 0;
    std::int64_t m_encodedSamples = 0;
    bool m_finished = false;
};
