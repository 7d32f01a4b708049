/*
 * Decodes the availability answer and lets callers turn a disabled feature into a thrown failure.
 */
#include "core/InputCapabilities.h"

#include "core/InputFailure.h"
#include "core/InputJsonReader.h"

void InputCapabilities::requireEnabled() const
{
    if (!enabled) {
        // A reason that is present but empty is used as it is; the default code replaces only an
        // absent one.
        throw InputFailure(availabilityReason.value_or(QStringLiteral("INPUT_FEATURE_UNAVAILABLE")), 403);
    }
}

InputCapabilities InputCapabilities::decode(const InputJsonReader& reader)
{
    return {reader.required<bool>(u"enabled"), reader.optional<QString>(u"availabilityReason")};
}
