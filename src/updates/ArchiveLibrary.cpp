/*
 * Looks up libarchive's functions at run time and hands them out as a table of pointers. One
 * static holder takes the library's name and the resolver, and both public calls go through it.
 */
#include "updates/ArchiveLibrary.h"

#include "core/RuntimeFunctions.h"

namespace {

ArchiveLibrary::Functions resolveArchive(const std::string& soname)
{
    ArchiveLibrary::Functions functions;
    const RuntimeLibrary library(soname.c_str());
// One lookup per entry of the header's list, so a function added there is resolved here too.
#define QUIBREL_ARCHIVE_RESOLVE(function) library.resolve(functions.function, #function);
    QUIBREL_ARCHIVE_FUNCTIONS(QUIBREL_ARCHIVE_RESOLVE)
#undef QUIBREL_ARCHIVE_RESOLVE
    return functions;
}

RuntimeFunctions<ArchiveLibrary::Functions, ArchiveLibrary::Unavailable>& archiveFunctions()
{
    // Never destroyed, so an unpacking thread still running while the process exits finds it intact.
    static auto* opened = new RuntimeFunctions<ArchiveLibrary::Functions, ArchiveLibrary::Unavailable>(
        ArchiveLibrary::soname, resolveArchive);
    return *opened;
}

} // namespace

const ArchiveLibrary::Functions& ArchiveLibrary::functions()
{
    return archiveFunctions().functions();
}

void ArchiveLibrary::setSonameForTesting(const std::string& name)
{
    archiveFunctions().setSonameForTesting(name);
}
