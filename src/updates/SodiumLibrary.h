#pragma once

#include <sodium.h>

#include <stdexcept>
#include <string>

// The functions of libsodium that checking an update's signature calls.
#define QUIBREL_SODIUM_FUNCTIONS(X)                                                                                    \
    X(crypto_sign_verify_detached)                                                                                     \
    X(sodium_init)

// libsodium, opened the first time an update's signature is checked rather than linked into the
// program, which mapped and initialised it at every start. The program reaches it only through
// functions(); its headers still give the sizes and types. The library stays open until the process
// ends.
class SodiumLibrary
{
public:
    // The library or one of its functions could not be opened, or it could not be set up.
    class Unavailable : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    struct Functions
    {
#define QUIBREL_SODIUM_MEMBER(name) decltype(&::name) name = nullptr;
        QUIBREL_SODIUM_FUNCTIONS(QUIBREL_SODIUM_MEMBER)
#undef QUIBREL_SODIUM_MEMBER
    };

    // The name of the library the headers describe.
    static constexpr const char* soname = "libsodium.so.23";

    // Opens the library and sets it up (sodium_init, before any other call) on the first call, from
    // any thread; the later calls give the same functions. Throws Unavailable when it cannot be opened
    // or set up, and again on every later call.
    static const Functions& functions();

    // Makes the calls after it open the library by another name (none: the real one again), so that
    // a test can see what a program without libsodium does. A library opened under one name stays open.
    static void setSonameForTesting(const std::string& name);
};
