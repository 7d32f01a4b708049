/*
 * Carries a request about one capture to JSON and back. The public constructor stamps a new
 * command from the clock, while decode() starts from the private default constructor and restores
 * the stored id and times instead. decode() and encode() must agree on every key, or a written
 * command would not read back the same.
 */
#include "store/CaptureCommand.h"

#include "core/Clock.h"
#include "core/InputJsonReader.h"

// The uptime is kept in fractional seconds, so 1500 ms becomes 1.5.
CaptureCommand::CaptureCommand(const Clock& clock, const QUuid& captureId, Action action,
                               const PreferencesResource& settings, const std::optional<InputTarget>& target,
                               const std::optional<QString>& returnBundleId)
    : id(QUuid::createUuid()), captureId(captureId), action(action), createdAt(clock.now()),
      createdUptime(std::chrono::duration<double>(clock.uptime()).count()), settings(settings), target(target),
      returnBundleId(returnBundleId)
{
}

CaptureCommand CaptureCommand::decode(const InputJsonReader& reader)
{
    CaptureCommand command;
    command.id = reader.required<QUuid>(u"id");
    command.captureId = reader.required<QUuid>(u"captureId");
    command.action = reader.required<Action>(u"action");
    command.createdAt = reader.required<QDateTime>(u"createdAt");
    // The uptime, the target and returnBundleId may be absent; the other fields are required.
    command.createdUptime = reader.optional<double>(u"createdUptime");
    command.settings = reader.required<PreferencesResource>(u"settings");
    command.target = reader.optional<InputTarget>(u"target");
    command.returnBundleId = reader.optional<QString>(u"returnBundleId");
    return command;
}

void CaptureCommand::encode(InputJsonWriter& writer) const
{
    writer.set(u"id", id);
    writer.set(u"captureId", captureId);
    writer.set(u"action", action);
    writer.set(u"createdAt", createdAt);
    writer.set(u"createdUptime", createdUptime);
    writer.set(u"settings", settings);
    writer.set(u"target", target);
    writer.set(u"returnBundleId", returnBundleId);
}
