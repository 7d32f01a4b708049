/*
 * Holds a snapshot of the current capture, judges its age and converts it to and from JSON. A new
 * state is already expired, so both queries answer false until expiresAt is moved forward and the
 * other fields are set. Each query compares with the clock it is given, so its answer can change
 * while the fields don't.
 */
#include "store/CaptureState.h"

#include "core/Clock.h"
#include "core/InputJsonReader.h"
#include "store/CaptureCommand.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Negative when the moment lies ahead of the clock.
qint64 millisecondsSince(const QDateTime& moment, const Clock& clock)
{
    return clock.now().toMSecsSinceEpoch() - moment.toMSecsSinceEpoch();
}

// A 32-bit level written as its shortest decimal form (0.1, not 0.10000000149011612).
double levelForWriting(float level)
{
    if (!std::isfinite(level)) {
        return std::numeric_limits<double>::quiet_NaN(); // refused by the coder
    }
    // to_chars gives the fewest digits that read back as the same float; parsing them as a double
    // gives the value to write. The text has no terminating null, so its end is passed on.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, level).ptr;
    double value = 0;
    std::from_chars(text, end, value);
    return value;
}

float levelFromReading(double value, const InputJsonReader& reader)
{
    // Checked before the cast, because converting a double beyond float's range is undefined: 1e39
    // is refused, 1e38 passes.
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
        throw InputDecodingError(reader.pathOf(u"level"), QStringLiteral("number does not fit a 32-bit float"));
    }
    return static_cast<float>(value);
}

} // namespace

// expiresAt can copy updatedAt only because updatedAt is declared, and so initialised, before it.
CaptureState::CaptureState(const Clock& clock)
    : brokerId(QUuid::createUuid()), updatedAt(clock.now()), expiresAt(updatedAt)
{
}

bool CaptureState::hasLiveMicrophone(const Clock& clock) const
{
    // An age of 1999 ms passes and 2000 ms doesn't; a state expiring exactly now has expired.
    return microphoneAvailable && millisecondsSince(updatedAt, clock) < liveWindow.count() && expiresAt > clock.now();
}

bool CaptureState::hasFreshResult(const Clock& clock) const
{
    return expiresAt > clock.now() && phase == CapturePhase::result;
}

bool CaptureState::recordFinish(const CaptureCommand& command)
{
    // An empty captureId equals no id, so a state without a capture takes no finish command.
    if (command.action != CaptureCommand::Action::finish || captureId != command.captureId ||
        phase != CapturePhase::recording) {
        return false;
    }
    if (command.target) {
        target = command.target;
    }
    // Assigned even when the command has no uptime, which clears an earlier value. The phase is
    // left as it was.
    finishUptime = command.createdUptime;
    return true;
}

CaptureState CaptureState::decode(const InputJsonReader& reader)
{
    CaptureState state;
    state.brokerId = reader.required<QUuid>(u"brokerId");
    state.updatedAt = reader.required<QDateTime>(u"updatedAt");
    state.phase = reader.required<CapturePhase>(u"phase");
    state.captureId = reader.optional<QUuid>(u"captureId");
    state.startedAt = reader.optional<QDateTime>(u"startedAt");
    state.target = reader.optional<InputTarget>(u"target");
    state.job = reader.optional<InputJob>(u"job");
    state.failureCode = reader.optional<QString>(u"failureCode");
    state.finishUptime = reader.optional<double>(u"finishUptime");
    state.resultUptime = reader.optional<double>(u"resultUptime");
    state.level = levelFromReading(reader.required<double>(u"level"), reader);
    state.microphoneAvailable = reader.required<bool>(u"microphoneAvailable");
    state.expiresAt = reader.required<QDateTime>(u"expiresAt");
    return state;
}

void CaptureState::encode(InputJsonWriter& writer) const
{
    writer.set(u"brokerId", brokerId);
    writer.set(u"updatedAt", updatedAt);
    writer.set(u"phase", phase);
    writer.set(u"captureId", captureId);
    writer.set(u"startedAt", startedAt);
    writer.set(u"target", target);
    writer.set(u"job", job);
    writer.set(u"failureCode", failureCode);
    writer.set(u"finishUptime", finishUptime);
    writer.set(u"resultUptime", resultUptime);
    writer.set(u"level", levelForWriting(level));
    writer.set(u"microphoneAvailable", microphoneAvailable);
    writer.set(u"expiresAt", expiresAt);
}
