/*
 * Pairs a text request with its capture state and creation time, and carries the three through
 * JSON. The public constructor reads the clock while decode passes on the stored time; both end in
 * the private constructor, so a reloaded request keeps its original createdAt.
 */
#include "store/PendingTextInput.h"

#include "core/Clock.h"
#include "core/InputJsonReader.h"

PendingTextInput::PendingTextInput(const Clock& clock, const CreateInputJob& request, const CaptureState& capture)
    : PendingTextInput(request, capture, clock.now())
{
}

PendingTextInput::PendingTextInput(CreateInputJob request, CaptureState capture, QDateTime createdAt)
    : request(std::move(request)), capture(std::move(capture)), createdAt(std::move(createdAt))
{
}

PendingTextInput PendingTextInput::decode(const InputJsonReader& reader)
{
    return PendingTextInput(reader.required<CreateInputJob>(u"request"), reader.required<CaptureState>(u"capture"),
                            reader.required<QDateTime>(u"createdAt"));
}

void PendingTextInput::encode(InputJsonWriter& writer) const
{
    writer.set(u"request", request);
    writer.set(u"capture", capture);
    writer.set(u"createdAt", createdAt);
}
