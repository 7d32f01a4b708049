#pragma once

// The test session's virtual microphone: a source of the sound server that plays the 16 kHz mono
// signed 16-bit PCM written into the FIFO named by QUIBREL_TEST_MIC_FIFO (see scripts/test-session).

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

constexpr int micRate = 16000;

// The FIFO; empty outside the test session.
QString micFifo();

// Loads the FIFO's source where it is missing and makes it the default microphone.
bool useVirtualMicrophone();

// Unloads the FIFO's source, so that the session has no microphone until it is used again.
void removeVirtualMicrophone();

// Spoken English as the microphone's PCM, made by espeak-ng and resampled by ffmpeg; empty when
// either fails.
QByteArray speechPcm(const QString& text);

// Plays PCM into the virtual microphone at the pace of real time, 20 ms at a time, on a thread of
// its own, so that the sound server hands it on as a device would.
class MicPlayer
{
public:
    explicit MicPlayer(QByteArray pcm);
    ~MicPlayer();
    MicPlayer(const MicPlayer&) = delete;
    MicPlayer& operator=(const MicPlayer&) = delete;

    bool finished() const { return m_finished; }
    // The FIFO could not be opened or a write to it failed.
    bool failed() const { return m_failed; }

private:
    void play(const QByteArray& pcm);

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};
