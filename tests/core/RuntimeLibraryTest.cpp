#include "core/RuntimeLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <string>

namespace {

TEST(RuntimeLibrary, AFunctionOfAnOpenedLibraryIsTheOneTheProgramWouldCall)
{
    const RuntimeLibrary libm("libm.so.6");
    double (*cosine)(double) = nullptr;
    libm.resolve(cosine, "cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(libm.soname(), "libm.so.6");
}

TEST(RuntimeLibrary, AMissingLibraryIsUnavailableByItsName)
{
    try {
        const RuntimeLibrary missing("libquibrel-not-installed.so.1");
        FAIL() << "a library that is not installed was opened";
    } catch (const RuntimeLibrary::Unavailable& error) {
        EXPECT_NE(std::string(error.what()).find("libquibrel-not-installed.so.1"), std::string::npos) << error.what();
    }
}

TEST(RuntimeLibrary, AMissingFunctionIsUnavailableByItsNameAndTheLibrarys)
{
    const RuntimeLibrary libm("libm.so.6");
    void (*missing)() = nullptr;
    try {
        libm.resolve(missing, "quibrel_no_such_function");
        FAIL() << "a function the library does not export was found";
    } catch (const RuntimeLibrary::Unavailable& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("quibrel_no_such_function"), std::string::npos) << message;
        EXPECT_NE(message.find("libm.so.6"), std::string::npos) << message;
    }
    EXPECT_EQ(missing, nullptr);
}

// The program may hand out functions of a library whose opener is long gone: the library stays mapped.
// libbz2 comes with the update archives' library and is linked into no test program.
TEST(RuntimeLibrary, ALibraryStaysMappedAfterItsOpenerIsGone)
{
    const char* (*version)() = nullptr;
    {
        const RuntimeLibrary bzip2("libbz2.so.1.0");
        bzip2.resolve(version, "BZ2_bzlibVersion");
    }
    void* stillThere = ::dlopen("libbz2.so.1.0", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(stillThere, nullptr);
    ::dlclose(stillThere);
    EXPECT_NE(std::string(version()).find('.'), std::string::npos);
}

} // namespace
