#pragma once

#include "core/InputFailure.h"

#include <QString>

#include <optional>

// How tests read the outcome of an operation that may fail with an InputFailure: by the failure's
// effective code, the one the application itself decides by.

// The failure's effective code; "<no code>" when it carries none.
inline QString codeOf(const InputFailure& failure)
{
    return failure.effectiveCode().value_or(QStringLiteral("<no code>"));
}

// As above; "<no failure>" when there was none.
inline QString codeOf(const std::optional<InputFailure>& failure)
{
    return failure ? codeOf(*failure) : QStringLiteral("<no failure>");
}

// The code of the InputFailure that `fn` throws; empty when it returns. Other exceptions pass on.
template <typename Fn>
QString failureCode(Fn&& fn)
{
    try {
        fn();
    } catch (const InputFailure& failure) {
        return codeOf(failure);
    }
    return QString();
}
