#pragma once

#include "core/CreateInputJob.h"
#include "core/InputFailure.h"
#include "core/InputIssue.h"
#include "core/InputJob.h"
#include "core/InputPreferences.h"
#include "core/PreferencesResource.h"
#include "dictation/DeliveryResult.h"
#include "dictation/DictationPhase.h"

#include <QString>
#include <QUuid>

#include <optional>

// The decisions along one dictation's job, apart from the model that runs it: how the upload is
// built, what counts as a usable answer, and what a delivery result means for the phase, the issue,
// the latency log and the receipt the service gets.
class DictationJob
{
public:
    DictationJob() = delete;

    // The service tells this desktop client's requests apart by these two values.
    static constexpr QStringView clientPlatform = u"macos";
    static constexpr QStringView clientSurface = u"desktop";

    // The request of a new job: a text (a translated selection) or, without one, the recording as the
    // multipart part "audio". The dictation's own output and language hints, when it took a copy at
    // its start, win over the cached ones; every other preference is the cached one.
    static CreateInputJob request(const QUuid& clientRequestId, const std::optional<QString>& text,
                                  const PreferencesResource& cached, const std::optional<InputPreferences>& session);

    // The same request under a new client request id: the service must make a new job of it.
    static CreateInputJob renewed(const CreateInputJob& request);

    // Only a succeeded job with a text that is not empty is a result.
    static bool hasResult(const InputJob& job);
    // Why a job gave no result: its own failure, else no speech (also for a job still running).
    static InputFailure failure(const InputJob& job);
    // A failure of this kind keeps the input for a retry.
    static bool keepsInput(const InputFailure& failure);

    // A delivery that was not confirmed leaves the text to paste by hand.
    static DictationPhase phaseAfter(DeliveryResult result);
    // The issue shown after the delivery, if any.
    static std::optional<InputIssue> issueAfter(DeliveryResult result);
    // The latency mark the delivery closes: "stop_to_insertion" or "stop_to_delivery_attempt".
    static const char* latencyMark(DeliveryResult result);

    struct Receipt
    {
        QString outcome;
        QString reason;
        bool operator==(const Receipt&) const = default;
    };
    static Receipt receipt(bool inserted, bool needsPaste, DeliveryResult result);
};
