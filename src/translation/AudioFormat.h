#pragma once

// The PCM that the media kit hands out: signed 16-bit samples, interleaved, in the machine's byte
// order (little-endian on every platform the program builds for).
struct AudioFormat
{
    int sampleRate = 0;
    int channels = 0;

    int bytesPerSecond() const { return sampleRate * channels * 2; }

    // 16000 samples a second, one channel: what the translation service listens to.
    static const AudioFormat pcm16kMono;

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};
