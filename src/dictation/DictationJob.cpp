/*
 * Holds the stateless rules that turn a dictation into a request, and its outcome into what is
 * shown and reported. request() or renewed() builds the job, hasResult() and failure() judge the
 * answer, and the remaining functions read the delivery result. These last ones must agree: a
 * result that phaseAfter() maps to needsPaste also gets an issue from issueAfter().
 */
#include "dictation/DictationJob.h"

#include <exception>

CreateInputJob DictationJob::request(const QUuid& clientRequestId, const std::optional<QString>& text,
                                     const PreferencesResource& cached, const std::optional<InputPreferences>& session)
{
    // Changed on a copy, so the session's values apply to this request alone.
    PreferencesResource preferences = cached;
    if (session) {
        preferences.preferences.output = session->output;
        preferences.preferences.inputLanguageHints = session->inputLanguageHints;
    }
    // Nothing around the cursor is sent with a dictation.
    CreateInputJob job(clientRequestId, text, preferences, InputContext{});
    job.client.platform = clientPlatform.toString();
    job.client.surface = clientSurface.toString();
    return job;
}

CreateInputJob DictationJob::renewed(const CreateInputJob& request)
{
    CreateInputJob copy = request;
    copy.clientRequestId = QUuid::createUuid();
    return copy;
}

bool DictationJob::hasResult(const InputJob& job)
{
    return job.status == u"succeeded" && job.result && !job.result->text.isEmpty();
}

InputFailure DictationJob::failure(const InputJob& job)
{
    if (job.error) {
        return *job.error;
    }
    return InputFailure(QStringLiteral("INPUT_NO_SPEECH"));
}

bool DictationJob::keepsInput(const InputFailure& failure)
{
    // Wrapped as an issue of the processing stage, so the rule about kept input stays in
    // InputIssue.
    return InputIssue(std::make_exception_ptr(failure), InputIssue::Stage::processing).keepsInput();
}

DictationPhase DictationJob::phaseAfter(DeliveryResult result)
{
    switch (result) {
    case DeliveryResult::inserted:
    case DeliveryResult::pasted:
        return DictationPhase::delivered;
    case DeliveryResult::pasteUnconfirmed:
    case DeliveryResult::targetChanged:
        return DictationPhase::needsPaste;
    }
    return DictationPhase::needsPaste;
}

std::optional<InputIssue> DictationJob::issueAfter(DeliveryResult result)
{
    switch (result) {
    case DeliveryResult::inserted:
    case DeliveryResult::pasted:
        return std::nullopt;
    case DeliveryResult::pasteUnconfirmed:
        return InputIssue(InputIssue::Kind::pasteUnconfirmed, InputIssue::Stage::delivery, false);
    case DeliveryResult::targetChanged:
        return InputIssue(InputIssue::Kind::targetChanged, InputIssue::Stage::delivery, false);
    }
    return std::nullopt;
}

const char* DictationJob::latencyMark(DeliveryResult result)
{
    // Only a confirmed insertion counts as one; the other results, a sent keystroke included,
    // count as attempts.
    return result == DeliveryResult::inserted ? "stop_to_insertion" : "stop_to_delivery_attempt";
}

DictationJob::Receipt DictationJob::receipt(bool inserted, bool needsPaste, DeliveryResult result)
{
    // `inserted` wins if both flags are set. A pasted result with neither flag is reported as
    // unknown, since its arrival was not confirmed.
    if (inserted) {
        return {QStringLiteral("inserted"), QStringLiteral("automatic")};
    }
    if (needsPaste) {
        return {QStringLiteral("not_inserted"), result == DeliveryResult::targetChanged
                                                    ? QStringLiteral("target_changed")
                                                    : QStringLiteral("delivery_unknown")};
    }
    return {QStringLiteral("unknown"), QStringLiteral("delivery_unknown")};
}
