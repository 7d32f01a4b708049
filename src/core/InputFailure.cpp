/*
 * Carries one failure from the service's JSON to the sentence the user reads. Code lookups go
 * through effectiveCode, so errorCode outranks code in comparisons, in the choice of message and
 * in the what() text alike. userMessage asks the registered product first, then the table of
 * codes, then the status. decode leaves requestID unset although encode writes it, so whoever
 * reads a reply has to fill it in.
 */
#include "core/InputFailure.h"

#include "core/InputActivationStrings.h"
#include "core/InputJsonReader.h"
#include "core/InputProduct.h"
#include "core/InputProductAdapter.h"
#include "core/InputStrings.h"

#include <array>

namespace {

// Holds a function and not a text, so the words are fetched when a message is asked for.
struct MessageRow
{
    QStringView code;
    QString (*message)();
};

// The size must equal the number of rows: a larger one would add rows with an empty code and a
// null function.
const std::array<MessageRow, 16> messageRows{{
    {u"INPUT_MICROPHONE_BUSY", &InputActivationStrings::microphoneStillInUse},
    {u"INPUT_AUDIO_UNAVAILABLE", &InputActivationStrings::microphoneStillInUse},
    {u"INPUT_FOREGROUND_REQUIRED", &InputActivationStrings::keepOpenWhileMicrophoneStarts},
    {u"INPUT_MICROPHONE_PERMISSION", &InputStrings::microphonePermissionMessage},
    {u"INPUT_LOCAL_AUDIO_BUSY", &InputStrings::localAudioBusyMessage},
    {u"INPUT_NO_SPEECH", &InputStrings::noSpeechMessage},
    {u"INPUT_REVISION_CONFLICT", &InputStrings::revisionConflictMessage},
    {u"INPUT_NOT_ENABLED", &InputStrings::notEnabledMessage},
    {u"INPUT_UNAVAILABLE_FOR_USER", &InputStrings::notEnabledMessage},
    {u"INPUT_FEATURE_UNAVAILABLE", &InputStrings::notEnabledMessage},
    {u"INPUT_RATE_LIMITED", &InputStrings::rateLimitedMessage},
    {u"INPUT_CONCURRENCY_LIMITED", &InputStrings::rateLimitedMessage},
    {u"INPUT_PROVIDER_ACCESS_DENIED", &InputStrings::providerUnavailableMessage},
    {u"INPUT_PROVIDER_UNAVAILABLE", &InputStrings::providerUnavailableMessage},
    {u"INPUT_SIGN_IN_REQUIRED", &InputStrings::signInRequiredMessage},
    {u"INPUT_TARGET_CHANGED", &InputStrings::targetChangedMessage},
}};

} // namespace

InputFailure::InputFailure(QString failureCode, std::optional<qint64> failureStatus)
    : code(std::move(failureCode)), status(failureStatus)
{
}

std::optional<QString> InputFailure::effectiveCode() const
{
    // Presence decides, not content: an errorCode that is present but empty still hides code.
    return errorCode ? errorCode : code;
}

bool InputFailure::hasCode(QStringView expected) const
{
    const auto effective = effectiveCode();
    return effective && *effective == expected;
}

InputFailure InputFailure::decode(const InputJsonReader& reader)
{
    InputFailure failure;
    failure.errorCode = reader.optional<QString>(u"errorCode");
    // Read as a raw value and tested by hand, so that a numeric code such as 401 leaves the field
    // empty.
    const QJsonValue codeValue = reader.value(u"code");
    if (codeValue.isString()) {
        failure.code = codeValue.toString();
    }
    failure.message = reader.optional<QString>(u"message");
    failure.status = reader.optional<qint64>(u"status");
    failure.reason = reader.optional<QString>(u"reason");
    return failure;
}

void InputFailure::encode(InputJsonWriter& writer) const
{
    writer.set(u"errorCode", errorCode);
    writer.set(u"code", code);
    writer.set(u"message", message);
    writer.set(u"status", status);
    writer.set(u"requestID", requestID);
    writer.set(u"reason", reason);
}

QString InputFailure::userMessage() const
{
    if (const auto product = InputProduct::current()) {
        if (auto own = product->failureMessage(*this)) {
            return *own;
        }
    }
    // Each message is the core's text lookup, which also puts the registered product's name in.
    if (const auto effective = effectiveCode()) {
        for (const MessageRow& row : messageRows) {
            if (row.code == *effective) {
                return row.message();
            }
        }
    }
    // An absent status never equals 401, so a failure with neither a known code nor a status reads
    // as interrupted.
    return status == 401 ? InputStrings::signInRequiredMessage() : InputStrings::interruptedMessage();
}

const char* InputFailure::what() const noexcept
{
    // Building the text can throw for want of memory, which a noexcept function must not let out.
    // The returned pointer lasts until the next what() call on this object or its destruction.
    try {
        QString text = effectiveCode().value_or(QStringLiteral("INPUT_FAILURE"));
        if (status) {
            text += QStringLiteral(" (status %1)").arg(*status);
        }
        m_what = text.toStdString();
        return m_what.c_str();
    } catch (...) {
        return "InputFailure";
    }
}
