#pragma once

#include "core/CreateInputJob.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

class Clock;

// A recorded capture waiting for upload, stored as "pending.json" beside its audio file.
struct PendingCapture
{
    static constexpr auto fileName = u"pending.json";
    // The audio is found for less than this after the capture was recorded.
    static constexpr std::chrono::seconds audioLifetime{900};

    CreateInputJob request;
    // The last path component of the audio file: "capture-" + UUID + ".m4a".
    QString audioFileName;
    QDateTime createdAt;

    // Keeps only the file name of `audioFile`.
    PendingCapture(const Clock& clock, const CreateInputJob& request, const QString& audioFile);

    // The audio file in `directory`, while it lasts and when its stored name is a capture name
    // (which also keeps it inside the directory); otherwise nothing.
    std::optional<QString> audioFile(const QString& directory, const Clock& clock) const;

    static PendingCapture decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;

private:
    PendingCapture() = default;
};
