/*
 * Turns a matching, recent start command into a request and later tells whether that request still
 * waits to be handled.
 */
#include "store/InputActivationRequest.h"

std::optional<InputActivationRequest>
InputActivationRequest::accept(const QUuid& expectedId, const CaptureCommand& command, const QDateTime& now)
{
    const qint64 ageMs = now.toMSecsSinceEpoch() - command.createdAt.toMSecsSinceEpoch();
    // Ages from 0 to 14999 ms pass; 15000 ms is refused.
    if (command.id != expectedId || command.action != CaptureCommand::Action::start || ageMs < 0 ||
        ageMs >= acceptWindow.count()) {
        return std::nullopt;
    }
    return InputActivationRequest{command};
}

bool InputActivationRequest::isPending(const std::optional<CaptureCommand>& storedCommand,
                                       const std::optional<QUuid>& lastHandledId) const
{
    // An empty lastHandledId differs from every id, so the request stays pending until one is
    // recorded.
    return storedCommand && storedCommand->id == command.id && lastHandledId != command.id;
}
