#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLoggingCategory;

// A plugin library of the program, loaded at run time from the first of a list of folders that holds
// a usable one (beside the executable in a build, in its library folder when installed): what only
// some runs need (a web engine, the multimedia stack) is mapped only by them. A plugin once loaded
// stays for the program's run: the libraries under it cannot leave a running program.
class RuntimePlugin
{
public:
    RuntimePlugin() = delete;

    // The path of `fileName` in the first of `folders` that holds it as a plugin of interface `iid`,
    // read from the file without loading it; empty when none does. Files of another kind are passed
    // over silently: instance() reports them.
    static QString find(const QStringList& folders, const QString& fileName, const char* iid);

    // The plugin's object, from the first of `folders` whose `fileName` loads as a plugin of interface
    // `iid`; each file is loaded once. `beforeLoading` runs before a file is first loaded. None when no
    // folder has a usable one, which a warning on `log` says, naming the file.
    static QObject* instance(const QStringList& folders, const QString& fileName, const char* iid,
                             const QLoggingCategory& log, const std::function<void()>& beforeLoading = {});
};
