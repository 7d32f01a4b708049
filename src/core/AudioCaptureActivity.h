#pragma once

// A token of one running audio capture. While any token lives, isActive() is true.
// Copying is not allowed: each token counts once, from creation to destruction.
class AudioCaptureActivity
{
public:
    AudioCaptureActivity();
    ~AudioCaptureActivity();
    AudioCaptureActivity(const AudioCaptureActivity&) = delete;
    AudioCaptureActivity& operator=(const AudioCaptureActivity&) = delete;

    // Safe to call from any thread.
    static bool isActive();
};
