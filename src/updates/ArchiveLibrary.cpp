#include "updates/ArchiveLibrary.h"

#include "core/RuntimeLibrary.h"

#include <map>
#include <mutex>

namespace {

struct OpenedArchive
{
    ArchiveLibrary::Functions functions;
    // Why the library could not be opened; empty once it is.
    std::string error;
};

OpenedArchive openArchive(const std::string& name)
{
    OpenedArchive result;
    try {
        const RuntimeLibrary library(name.c_str());
#define QUIBREL_ARCHIVE_RESOLVE(function) library.resolve(result.functions.function, #function);
        QUIBREL_ARCHIVE_FUNCTIONS(QUIBREL_ARCHIVE_RESOLVE)
#undef QUIBREL_ARCHIVE_RESOLVE
    } catch (const RuntimeLibrary::Unavailable& error) {
        result.error = error.what();
    }
    return result;
}

struct ArchiveOpener
{
    std::mutex mutex;
    std::string testName;
    // By name, never removed: the functions handed out stay valid until the process ends.
    std::map<std::string, OpenedArchive> opened;
};

ArchiveOpener& archiveOpener()
{
    // Never destroyed, so an unpacking thread still running while the process exits finds it intact.
    static auto* opener = new ArchiveOpener;
    return *opener;
}

} // namespace

const ArchiveLibrary::Functions& ArchiveLibrary::functions()
{
    ArchiveOpener& opener = archiveOpener();
    const std::lock_guard lock(opener.mutex);
    const std::string name = opener.testName.empty() ? std::string(soname) : opener.testName;
    auto found = opener.opened.find(name);
    if (found == opener.opened.end()) {
        found = opener.opened.emplace(name, openArchive(name)).first;
    }
    if (!found->second.error.empty()) {
        throw Unavailable(found->second.error);
    }
    return found->second.functions;
}

void ArchiveLibrary::setSonameForTesting(const std::string& name)
{
    ArchiveOpener& opener = archiveOpener();
    const std::lock_guard lock(opener.mutex);
    opener.testName = name;
}
