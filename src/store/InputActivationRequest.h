#pragma once

#include "store/CaptureCommand.h"

#include <QDateTime>
#include <QUuid>

#include <chrono>
#include <optional>

// A start command handed over by the keyboard to the process that can record, accepted while fresh.
struct InputActivationRequest
{
    // A start command is accepted for less than this after its creation.
    static constexpr std::chrono::milliseconds acceptWindow{15'000};

    CaptureCommand command;

    // The request for `command` when it is the expected start command, created no later than `now`
    // and less than acceptWindow before it (wall-clock times); otherwise nothing.
    static std::optional<InputActivationRequest> accept(const QUuid& expectedId, const CaptureCommand& command,
                                                        const QDateTime& now);

    // "command.json" still holds this request's command and it has not been handled yet.
    bool isPending(const std::optional<CaptureCommand>& storedCommand, const std::optional<QUuid>& lastHandledId) const;
};
