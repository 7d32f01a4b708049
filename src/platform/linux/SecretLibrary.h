#pragma once

#undef signals
#include <libsecret/secret.h>

#include <stdexcept>
#include <string>

// The functions of libsecret that the keychain calls, and g_object_unref from the libgobject under
// it (the program itself needs no other part of GObject).
#define QUIBREL_SECRET_FUNCTIONS(X)                                                                                    \
    X(g_object_unref)                                                                                                  \
    X(secret_password_clearv_sync)                                                                                     \
    X(secret_password_lookupv_binary_sync)                                                                             \
    X(secret_password_searchv_sync)                                                                                    \
    X(secret_password_storev_binary_sync)                                                                              \
    X(secret_value_get)                                                                                                \
    X(secret_value_new)                                                                                                \
    X(secret_value_unref)

// libsecret, the Secret Service's client library, opened when the keychain is first asked (the stored
// session is read on a background thread while the program starts) rather than linked into the
// program: linked, it and the libraries under it (GIO, GModule, libmount, libblkid, libselinux,
// libgcrypt) were mapped, relocated and initialised at every start before main(). The program reaches
// libsecret only through functions(); its headers still give the types and the constants. The library
// stays open until the process ends (GIO's threads and the connection it keeps live in it).
class SecretLibrary
{
public:
    // The library or one of its functions could not be opened: libsecret is not installed, or not in
    // the version the program was built against.
    class Unavailable : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    struct Functions
    {
#define QUIBREL_SECRET_MEMBER(name) decltype(&::name) name = nullptr;
        QUIBREL_SECRET_FUNCTIONS(QUIBREL_SECRET_MEMBER)
#undef QUIBREL_SECRET_MEMBER
    };

    // The name the library is installed under.
    static constexpr const char* soname = "libsecret-1.so.0";

    // Opens the library installed as `library` on the first call, from any thread; the later calls
    // give the same functions. Throws Unavailable when it cannot be opened (and again on every later
    // call), after a warning line naming it the first time. Tests name one that is not there.
    static const Functions& functions(const std::string& library = soname);
};
