#pragma once

#include "core/RuntimeLibrary.h"

#include <QLoggingCategory>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>

// The functions of a library opened at run time (RuntimeLibrary), kept for the rest of the process:
// what every class that opens one shares. The class of a library gives its struct of function
// pointers, its exception and the step that opens the library and resolves the struct (with any
// set-up the library needs before its first call); this opens it once for each name it is asked by,
// from any thread, and gives the same functions on every later call, or throws the same Unavailable
// on every call after a failure.
//
// Entries are never removed, so the functions handed out stay valid until the process ends. Make the
// object with new and never delete it: a thread still calling into the library while the process
// exits must find it intact.
template <typename Functions, typename Unavailable>
class RuntimeFunctions
{
public:
    // Opens the library installed as `soname` and resolves its functions; throws
    // RuntimeLibrary::Unavailable when it cannot be opened, resolved or set up.
    using Resolve = Functions (*)(const std::string& soname);
    using Category = const QLoggingCategory& (*)();

    // A library whose failures are thrown with the reason alone, and not logged.
    RuntimeFunctions(std::string soname, Resolve resolve) : m_soname(std::move(soname)), m_resolve(resolve) {}
    // A library whose failures are logged once, as a warning in `category`, and thrown with its
    // `name` before the reason ("<name> is unavailable: <reason>").
    RuntimeFunctions(std::string soname, Resolve resolve, const char* name, Category category)
        : m_soname(std::move(soname)), m_resolve(resolve), m_name(name), m_category(category)
    {
    }

    RuntimeFunctions(const RuntimeFunctions&) = delete;
    RuntimeFunctions& operator=(const RuntimeFunctions&) = delete;

    // The functions of the library by its own name, or by the one a test set.
    const Functions& functions()
    {
        if (const Entry* current = m_current.load(std::memory_order_acquire)) {
            return checked(current->second);
        }
        const std::lock_guard lock(m_mutex);
        return checked(entryLocked(m_testSoname.empty() ? m_soname : m_testSoname).second);
    }

    // The functions of the library installed as `soname`.
    const Functions& functions(const std::string& soname)
    {
        if (const Entry* current = m_current.load(std::memory_order_acquire); current && current->first == soname) {
            return checked(current->second);
        }
        const std::lock_guard lock(m_mutex);
        return checked(entryLocked(soname).second);
    }

    // Opens the library installed as `soname` again, apart from the ones kept: logged and thrown as
    // a failure to open one always is.
    Functions open(const std::string& soname) const
    {
        try {
            return m_resolve(soname);
        } catch (const RuntimeLibrary::Unavailable& error) {
            if (m_name == nullptr) {
                throw Unavailable(error.what());
            }
            const std::string message = std::string(m_name) + " is unavailable: " + error.what();
            qCWarning(m_category) << message.c_str();
            throw Unavailable(message);
        }
    }

    // Makes the calls of functions() after it open the library by another name (none: its own
    // again). A library opened under one name stays open.
    void setSonameForTesting(const std::string& soname)
    {
        const std::lock_guard lock(m_mutex);
        m_testSoname = soname;
        m_current.store(nullptr, std::memory_order_release);
    }

    // Whether a call opened the library, under any name.
    bool isLoaded() const { return m_loaded.load(std::memory_order_acquire); }

private:
    struct Opened
    {
        Functions functions;
        // Why the library could not be opened; empty once it is.
        std::string error;
    };
    using Entry = std::pair<const std::string, Opened>;

    const Functions& checked(const Opened& opened) const
    {
        if (!opened.error.empty()) {
            throw Unavailable(opened.error);
        }
        return opened.functions;
    }

    const Entry& entryLocked(const std::string& soname)
    {
        auto found = m_opened.find(soname);
        if (found == m_opened.end()) {
            Opened made;
            try {
                made.functions = open(soname);
                m_loaded.store(true, std::memory_order_release);
            } catch (const Unavailable& error) {
                made.error = error.what();
            }
            found = m_opened.emplace(soname, std::move(made)).first;
        }
        // The name functions() opens is looked up without the lock from now on.
        if (soname == (m_testSoname.empty() ? m_soname : m_testSoname)) {
            m_current.store(&*found, std::memory_order_release);
        }
        return *found;
    }

    const std::string m_soname;
    const Resolve m_resolve;
    const char* const m_name = nullptr;
    const Category m_category = nullptr;

    std::mutex m_mutex;
    std::string m_testSoname;
    std::map<std::string, Opened> m_opened;
    // The entry of the name functions() opens, once it is made; reset when a test changes the name.
    std::atomic<const Entry*> m_current{nullptr};
    std::atomic<bool> m_loaded{false};
};
