#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>
#include <string>

// The functions of libarchive that unpacking an update calls.
#define QUIBREL_ARCHIVE_FUNCTIONS(X)                                                                                   \
    X(archive_entry_filetype)                                                                                          \
    X(archive_entry_hardlink)                                                                                          \
    X(archive_entry_pathname)                                                                                          \
    X(archive_entry_perm)                                                                                              \
    X(archive_entry_size)                                                                                              \
    X(archive_entry_size_is_set)                                                                                       \
    X(archive_entry_symlink)                                                                                           \
    X(archive_filter_bytes)                                                                                            \
    X(archive_read_data_block)                                                                                         \
    X(archive_read_free)                                                                                               \
    X(archive_read_new)                                                                                                \
    X(archive_read_next_header)                                                                                        \
    X(archive_read_open_filename)                                                                                      \
    X(archive_read_support_filter_all)                                                                                 \
    X(archive_read_support_format_tar)

// libarchive, opened the first time an update is unpacked rather than linked into the program:
// linked, it and its compression libraries were mapped and initialised at every start, for an update
// that comes a few times a year. The program reaches it only through functions(); its headers still
// give the types and constants. The library stays open until the process ends.
class ArchiveLibrary
{
public:
    // The library or one of its functions could not be opened.
    class Unavailable : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    struct Functions
    {
#define QUIBREL_ARCHIVE_MEMBER(name) decltype(&::name) name = nullptr;
        QUIBREL_ARCHIVE_FUNCTIONS(QUIBREL_ARCHIVE_MEMBER)
#undef QUIBREL_ARCHIVE_MEMBER
    };

    // The name of the library the headers describe (libarchive 3 has kept it since 3.0).
    static constexpr const char* soname = "libarchive.so.13";

    // Opens the library on the first call, from any thread; the later calls give the same functions.
    // Throws Unavailable when it cannot be opened, and again on every later call.
    static const Functions& functions();

    // Makes the calls after it open the library by another name (none: the real one again), so that
    // a test can see what a program without libarchive does. A library opened under one name stays open.
    static void setSonameForTesting(const std::string& name);
};
