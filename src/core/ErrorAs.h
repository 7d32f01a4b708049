#pragma once

#include <exception>
#include <optional>

// The error of type E (or of a type derived from it, read as an E) that `error` holds; none when it
// holds another error or none at all. Readers of a kept failure ask for the type they handle instead
// of rethrowing it into a ladder of catch clauses of their own.
template <typename E>
std::optional<E> errorAs(const std::exception_ptr& error)
{
    if (!error) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(error);
    } catch (const E& matching) {
        return matching;
    } catch (...) {
        return std::nullopt;
    }
}
