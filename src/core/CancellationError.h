#pragma once

#include <exception>

// Thrown by an operation that stopped because its CancellationToken was cancelled.
class CancellationError : public std::exception
{
public:
    const char* what() const noexcept override { return "operation cancelled"; }
};
