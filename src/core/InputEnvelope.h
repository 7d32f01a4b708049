#pragma once

#include "core/InputJsonReader.h"

// The wrapper of every success reply of the service: the result sits under "data" (read only).
template <typename T>
struct InputEnvelope
{
    T data;

    static InputEnvelope decode(const InputJsonReader& reader) { return {reader.required<T>(u"data")}; }
};
