#pragma once

#include <QString>

#include <optional>

class InputJsonReader;

// Whether voice input is available to the signed-in account (read only, never written).
struct InputCapabilities
{
    bool enabled = false;
    std::optional<QString> availabilityReason;

    // Throws InputFailure (the reason, or "INPUT_FEATURE_UNAVAILABLE"; status 403) when not enabled.
    void requireEnabled() const;

    static InputCapabilities decode(const InputJsonReader& reader);
};
