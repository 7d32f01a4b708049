/*
 * Looks inside an exception pointer for either of two error types that stand for a stop.
 */
#include "core/CancellationError.h"

#include "core/ErrorAs.h"
#include "core/URLError.h"

bool isCancellation(const std::exception_ptr& error)
{
    if (errorAs<CancellationError>(error)) {
        return true;
    }
    const std::optional<URLError> transfer = errorAs<URLError>(error);
    return transfer && transfer->code == URLError::cancelled;
}
