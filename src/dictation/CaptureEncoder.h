#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

// Writes one recording as AAC-LC in an MPEG-4 audio file (.m4a): 24000 Hz, mono, 64 kbit/s, from
// interleaved 16-bit PCM at the microphone's own rate and channel count (resampled and mixed down
// here). Encoding and file writes block: use it off the UI thread, from one thread at a time.
class CaptureEncoder
{
public:
    static constexpr int sampleRate = 24000;
    static constexpr int channelCount = 1;
    static constexpr int bitRate = 64000;
    // Samples per AAC frame.
    static constexpr int frameSize = 1024;

    // A failed step of the encoder or of the file.
    class Error : public std::exception
    {
    public:
        Error(const char* operation, int code);
        const char* what() const noexcept override { return m_what.c_str(); }

    private:
        std::string m_what;
    };

    // Creates the file (owner read and write only; an existing file is an error) and writes its
    // header. `maximumInputFrames` caps what write() accepts. Throws Error, or FileSystemError when
    // the file system refuses, leaving no file behind. Every later step throws the same way.
    CaptureEncoder(const QString& path, int inputRate, int inputChannels, std::int64_t maximumInputFrames);
    // Closes the file; without finish() it is left incomplete (the caller deletes it).
    ~CaptureEncoder();
    CaptureEncoder(const CaptureEncoder&) = delete;
    CaptureEncoder& operator=(const CaptureEncoder&) = delete;

    // Takes `frames` frames of interleaved PCM. Frames past the cap are dropped; gives the number
    // taken. Throws Error when encoding or writing fails.
    std::int64_t write(const std::int16_t* samples, std::int64_t frames);
    // True once the cap is reached.
    bool full() const;
    // Input frames taken so far.
    std::int64_t inputFrames() const;

    // Drains the resampler and the encoder, writes the file's index and closes it. Throws Error.
    void finish();

private:
    struct State;
    std::unique_ptr<State> d;
};
