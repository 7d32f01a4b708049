#pragma once

#include <QString>

#include <exception>

// The text a user reads for an error that reaches the central model's `message`: the error's own
// user text where it has one (the core's failures, sign-in and refresh errors), otherwise a plain
// description of what kind of thing failed. Never the error's technical detail (paths, codes,
// service messages).
class ErrorDescription
{
public:
    ErrorDescription() = delete;

    static QString localized(const std::exception_ptr& error);
};
