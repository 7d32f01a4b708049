#pragma once

#include "core/OutputLanguage.h"

// The output choice of a request or a result.
struct InputOutput
{
    OutputLanguage language;

    bool operator==(const InputOutput&) const = default;

    static InputOutput decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;
};
