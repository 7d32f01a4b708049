#pragma once

#include <QString>

#include <exception>

// The system-audio stream ended on its own while capturing: the sound server went away or its output
// was removed. The owner shows its own text for it; the server's words are kept for the log only.
class SystemAudioStreamError : public std::exception
{
public:
    explicit SystemAudioStreamError(QString detail) : detail(std::move(detail)) {}

    QString detail;

    const char* what() const noexcept override { return "the system audio stream stopped"; }
};
