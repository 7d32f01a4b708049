#pragma once

#include "core/InputJob.h"
#include "store/InputTarget.h"
#include "store/RawValueCoding.h"

#include <QDateTime>
#include <QUuid>

#include <chrono>
#include <optional>

class Clock;
struct CaptureCommand;

// Where the current capture stands.
enum class CapturePhase
{
    inactive,
    ready,
    recording,
    processing,
    result,
    failed,
};

inline constexpr RawValueTable<CapturePhase, 6> capturePhaseRawValues{{{
    {CapturePhase::inactive, u"inactive"},
    {CapturePhase::ready, u"ready"},
    {CapturePhase::recording, u"recording"},
    {CapturePhase::processing, u"processing"},
    {CapturePhase::result, u"result"},
    {CapturePhase::failed, u"failed"},
}}};

template <>
struct InputJsonCoding<CapturePhase> : RawValueJsonCoding<CapturePhase, capturePhaseRawValues>
{
};

// The state published by the process that owns the microphone (the capture broker), stored as
// "capture.json".
struct CaptureState
{
    static constexpr auto fileName = u"capture.json";
    // The microphone counts as live for less than this after the broker's last update.
    static constexpr std::chrono::milliseconds liveWindow{2000};

    QUuid brokerId;
    QDateTime updatedAt;
    CapturePhase phase = CapturePhase::inactive;
    std::optional<QUuid> captureId;
    std::optional<QDateTime> startedAt;
    std::optional<InputTarget> target;
    std::optional<InputJob> job;
    std::optional<QString> failureCode;
    // Seconds of system uptime.
    std::optional<double> finishUptime;
    std::optional<double> resultUptime;
    float level = 0;
    bool microphoneAvailable = false;
    QDateTime expiresAt;

    // The empty state: a new broker id, updated and expiring now (so already stale), inactive.
    explicit CaptureState(const Clock& clock);

    // Usable microphone, updated less than liveWindow ago (an update in the future counts as
    // recent) and not yet expired.
    bool hasLiveMicrophone(const Clock& clock) const;
    // A result that has not expired.
    bool hasFreshResult(const Clock& clock) const;
    // Takes over a finish command for the capture being recorded: its target (when it has one) and
    // its uptime. False, with nothing changed, for any other command or state.
    bool recordFinish(const CaptureCommand& command);

    static CaptureState decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;

private:
    CaptureState() = default;
};
