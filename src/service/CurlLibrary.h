#pragma once

#include <curl/curl.h>

#include <stdexcept>
#include <string>

// The functions of libcurl the HTTP transport calls.
//
// The members keep curl's own names. <curl/curl.h> defines curl_easy_setopt, curl_easy_getinfo and
// curl_multi_setopt as macros; in C++ they only repeat the call with its three arguments (GCC's type
// checks of <curl/typecheck-gcc.h> are for C), so `functions.curl_easy_setopt(a, b, c)` expands to
// itself and a call with a missing or extra argument still fails to compile.
#define QUIBREL_CURL_FUNCTIONS(X)                                                                                      \
    X(curl_easy_cleanup)                                                                                               \
    X(curl_easy_getinfo)                                                                                               \
    X(curl_easy_init)                                                                                                  \
    X(curl_easy_reset)                                                                                                 \
    X(curl_easy_setopt)                                                                                                \
    X(curl_easy_strerror)                                                                                              \
    X(curl_global_init)                                                                                                \
    X(curl_multi_add_handle)                                                                                           \
    X(curl_multi_cleanup)                                                                                              \
    X(curl_multi_info_read)                                                                                            \
    X(curl_multi_init)                                                                                                 \
    X(curl_multi_perform)                                                                                              \
    X(curl_multi_poll)                                                                                                 \
    X(curl_multi_remove_handle)                                                                                        \
    X(curl_multi_setopt)                                                                                               \
    X(curl_multi_timeout)                                                                                              \
    X(curl_multi_wakeup)                                                                                               \
    X(curl_slist_append)                                                                                               \
    X(curl_slist_free_all)

// libcurl, opened the first time the HTTP transport sends a request rather than linked into the
// program: linked, it and the libraries it depends on (TLS, LDAP, Kerberos, SSH and more) were
// mapped and initialised at every start, also when nothing is sent. The program reaches libcurl
// only through functions(); its headers still give the types and constants. The library stays open
// until the process ends, and no global clean-up is ever run: handles and threads of other parts may
// still use it while the process exits.
class CurlLibrary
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
#define QUIBREL_CURL_MEMBER(name) decltype(&::name) name = nullptr;
        QUIBREL_CURL_FUNCTIONS(QUIBREL_CURL_MEMBER)
#undef QUIBREL_CURL_MEMBER
    };

    // The name of the library the headers describe.
    static constexpr const char* soname = "libcurl.so.4";

    // Opens the library and sets it up (curl_global_init, once, before any other call) on the first
    // call, from any thread; the later calls give the same functions. Throws Unavailable when it
    // cannot be opened, and again on every later call.
    static const Functions& functions();

    // Makes the calls after it open the library by another name (none: the real one again), so that
    // a test can see what a program without libcurl does. A library opened under one name stays open.
    static void setSonameForTesting(const std::string& name);
};
