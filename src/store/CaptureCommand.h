#pragma once

#include "core/PreferencesResource.h"
#include "store/InputTarget.h"
#include "store/RawValueCoding.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

class Clock;

// A command about one capture, written as "command.json" by the side that asks.
struct CaptureCommand
{
    static constexpr auto fileName = u"command.json";

    enum class Action
    {
        start,
        finish,
        cancel,
        retry,
        endSession,
    };

    QUuid id;
    QUuid captureId;
    Action action = Action::start;
    QDateTime createdAt;
    // Seconds of system uptime at creation.
    std::optional<double> createdUptime;
    PreferencesResource settings;
    std::optional<InputTarget> target;
    // Bundle identifier of the application to return to.
    std::optional<QString> returnBundleId;

    // A new command with a fresh id, created now (wall clock and uptime of `clock`).
    CaptureCommand(const Clock& clock, const QUuid& captureId, Action action, const PreferencesResource& settings,
                   const std::optional<InputTarget>& target, const std::optional<QString>& returnBundleId);

    static CaptureCommand decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;

private:
    CaptureCommand() = default;
};

inline constexpr RawValueTable<CaptureCommand::Action, 5> captureActionRawValues{{{
    {CaptureCommand::Action::start, u"start"},
    {CaptureCommand::Action::finish, u"finish"},
    {CaptureCommand::Action::cancel, u"cancel"},
    {CaptureCommand::Action::retry, u"retry"},
    {CaptureCommand::Action::endSession, u"endSession"},
}}};

template <>
struct InputJsonCoding<CaptureCommand::Action> : RawValueJsonCoding<CaptureCommand::Action, captureActionRawValues>
{
};
