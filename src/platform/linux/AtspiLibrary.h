#pragma once

#include <atspi/atspi.h>

#include <stdexcept>
#include <string>

// The functions of libatspi that the focused-element reader calls, and GObject's reference counting
// and object data from the libgobject under it (the program itself needs no other part of GObject).
#define QUIBREL_ATSPI_FUNCTIONS(X)                                                                                     \
    X(atspi_accessible_get_child_at_index)                                                                             \
    X(atspi_accessible_get_child_count)                                                                                \
    X(atspi_accessible_get_editable_text_iface)                                                                        \
    X(atspi_accessible_get_parent)                                                                                     \
    X(atspi_accessible_get_process_id)                                                                                 \
    X(atspi_accessible_get_role)                                                                                       \
    X(atspi_accessible_get_state_set)                                                                                  \
    X(atspi_accessible_get_text_iface)                                                                                 \
    X(atspi_accessible_set_cache_mask)                                                                                 \
    X(atspi_get_desktop)                                                                                               \
    X(atspi_init)                                                                                                      \
    X(atspi_set_main_context)                                                                                          \
    X(atspi_set_timeout)                                                                                               \
    X(atspi_text_get_caret_offset)                                                                                     \
    X(atspi_text_get_character_count)                                                                                  \
    X(atspi_text_get_n_selections)                                                                                     \
    X(atspi_text_get_selection)                                                                                        \
    X(atspi_text_get_text)                                                                                             \
    X(g_object_get_qdata)                                                                                              \
    X(g_object_ref)                                                                                                    \
    X(g_object_set_qdata)                                                                                              \
    X(g_object_unref)

// libatspi, the AT-SPI 2 client library, opened when the focused-element reader first reads the
// accessibility tree (on the thread it works on, during dictation) rather than linked into the
// program: linked, it and libgobject were mapped, relocated and initialised at every start, also for
// the users who never dictate. The program reaches libatspi only through functions(); its headers
// still give the types and the constants. The library stays open until the process ends.
class AtspiLibrary
{
public:
    // The library or one of its functions could not be opened: libatspi is not installed, or not in
    // the version the program was built against.
    class Unavailable : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    struct Functions
    {
#define QUIBREL_ATSPI_MEMBER(name) decltype(&::name) name = nullptr;
        QUIBREL_ATSPI_FUNCTIONS(QUIBREL_ATSPI_MEMBER)
#undef QUIBREL_ATSPI_MEMBER
    };

    // The name the library is installed under.
    static constexpr const char* soname = "libatspi.so.0";

    // Opens the library installed as `library` on the first call, from any thread; the later calls
    // give the same functions. Throws Unavailable when it cannot be opened (and again on every later
    // call), after a warning line naming it the first time. Tests name one that is not there.
    static const Functions& functions(const std::string& library = soname);
};
