#pragma once

#include "core/CreateInputJob.h"
#include "store/CaptureState.h"

#include <QDateTime>

class Clock;

// A text request waiting for upload with the capture state that produced it, stored as
// "text-pending.json".
struct PendingTextInput
{
    static constexpr auto fileName = u"text-pending.json";

    CreateInputJob request;
    CaptureState capture;
    QDateTime createdAt;

    PendingTextInput(const Clock& clock, const CreateInputJob& request, const CaptureState& capture);

    static PendingTextInput decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;

private:
    PendingTextInput(CreateInputJob request, CaptureState capture, QDateTime createdAt);
};
