#include "core/ProcessExit.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

void ProcessExit::leave(int status)
{
#if defined(__SANITIZE_ADDRESS__)
    // Ends the process with the sanitizer's own status when it finds a leak.
    __lsan_do_leak_check();
#endif
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}
