#pragma once

#include <stdexcept>
#include <string>

// A system library opened by its soname the first time a feature needs it, instead of linked into the
// program: a linked library, and everything it depends on, is mapped, relocated and initialised at
// every start, also for the users who never use that feature. A library once opened stays open until
// the process ends (never unloaded, since functions handed out and the library's exit handlers must
// stay valid).
//
// The pattern of a caller: a struct of function pointers named after the library's functions, filled
// by resolve() once and kept by RuntimeFunctions, which also keeps the error to throw on every call.
class RuntimeLibrary
{
public:
    // The library or one of its functions could not be opened: it is not installed, or not in the
    // version the program was built against.
    class Unavailable : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // Opens the library, with the libraries it depends on; throws Unavailable.
    explicit RuntimeLibrary(const char* soname);

    // The address of one of its functions as the type the header declares; throws Unavailable.
    template <typename Function>
    void resolve(Function*& function, const char* name) const
    {
        function = reinterpret_cast<Function*>(symbol(name));
    }

    const std::string& soname() const { return m_soname; }

private:
    void* symbol(const char* name) const;

    std::string m_soname;
    void* m_handle = nullptr;
};
