#include "core/RuntimeLibrary.h"

#include <dlfcn.h>

namespace {

std::string lastError()
{
    const char* error = ::dlerror();
    return error ? error : "unknown error";
}

} // namespace

RuntimeLibrary::RuntimeLibrary(const char* soname) : m_soname(soname)
{
    // RTLD_LOCAL: its symbols are reached through resolve() only, and cannot interpose on the program's.
    // RTLD_NODELETE: nothing ever unmaps it, even if a handle were closed by mistake.
    m_handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (m_handle == nullptr) {
        throw Unavailable("cannot open " + m_soname + ": " + lastError());
    }
}

void* RuntimeLibrary::symbol(const char* name) const
{
    ::dlerror();
    void* address = ::dlsym(m_handle, name);
    if (address == nullptr) {
        throw Unavailable("cannot find " + std::string(name) + " in " + m_soname + ": " + lastError());
    }
    return address;
}
