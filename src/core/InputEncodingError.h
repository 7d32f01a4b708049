#pragma once

#include <exception>

// The writing coder's error: a value that JSON has no form for (a number that is not finite).
// Nothing is written when it is thrown.
class InputEncodingError : public std::exception
{
public:
    const char* what() const noexcept override { return "value has no JSON form (number not finite)"; }
};
