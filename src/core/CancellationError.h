#pragma once

#include <exception>

// Thrown by an operation that stopped because its CancellationToken was cancelled.
class CancellationError : public std::exception
{
public:
    const char* what() const noexcept override { return "operation cancelled"; }
};

// Whether an error means that work was stopped rather than that it failed: a CancellationError, or a
// transfer cancelled below HTTP (URLError::cancelled). A stop is never reported or shown as a failure.
bool isCancellation(const std::exception_ptr& error);
