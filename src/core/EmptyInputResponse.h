#pragma once

#include "core/InputJsonCoding.h"

// The reply of an endpoint that returns nothing of use: any JSON value reads as it.
struct EmptyInputResponse
{
};

template <>
struct InputJsonCoding<EmptyInputResponse>
{
    static EmptyInputResponse decode(const JsonValue&, const QString&) { return {}; }
};
