#pragma once

#include "platform/SystemAudioSource.h"
#include "platform/linux/PulseLibrary.h"

#include <QString>

#include <memory>
#include <string>

// The monitor of the sound server's default output, recorded through libpulse (PulseAudio, or
// PipeWire's PulseAudio service). A threaded main loop of its own, named "Quibrel.system-audio",
// delivers the buffers; the server converts to the format asked for. The stream follows the output
// it was opened on and never moves to another source: when that output or the server goes away the
// capture stops and says so.
//
// prepare(), start() and stop() are called one at a time and never from the source's own callbacks.
class PulseSystemAudioSource final : public SystemAudioSource
{
public:
    // `server` names a sound server in libpulse's notation ("unix:/path/native"); empty means the
    // desktop's own (PULSE_SERVER, or the user's runtime directory). A missing server is never
    // started on demand. libpulse is opened as `library` with the first prepare(); when it cannot be,
    // preparing fails.
    explicit PulseSystemAudioSource(QString server = {}, std::string library = PulseLibrary::soname);
    ~PulseSystemAudioSource() override;

    PulseSystemAudioSource(const PulseSystemAudioSource&) = delete;
    PulseSystemAudioSource& operator=(const PulseSystemAudioSource&) = delete;

    PrepareResult prepare(const Format& requested) override;
    bool start(std::function<void(const Buffer&)> onBuffer,
               std::function<void(const QString& detail)> onStopped) override;
    void stop() override;

    // The thread every buffer arrives on.
    static constexpr const char* threadName = "Quibrel.system-audio";

private:
    struct Connection;

    QString m_server;
    std::string m_library;
    std::unique_ptr<Connection> m_connection;
};
