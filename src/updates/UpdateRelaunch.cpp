/*
 * Holds at most one program path for the whole process, behind a mutex so that any thread may set,
 * read or clear it, and finally executes it in place of the current process. A later schedule
 * replaces an earlier one.
 */
#include "updates/UpdateRelaunch.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMutex>

#include <cerrno>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(relaunchLog, "com.duskmarrowfield.wrenikmacos.updates")

QMutex& mutex()
{
    static QMutex instance;
    return instance;
}

std::optional<QString>& pending()
{
    static std::optional<QString> program;
    return program;
}

} // namespace

void UpdateRelaunch::schedule(const QString& program)
{
    const QMutexLocker lock(&mutex());
    pending() = program;
}

std::optional<QString> UpdateRelaunch::scheduled()
{
    const QMutexLocker lock(&mutex());
    return pending();
}

void UpdateRelaunch::clear()
{
    const QMutexLocker lock(&mutex());
    pending().reset();
}

void UpdateRelaunch::execScheduled()
{
    // Works on a copy, so the mutex is not held across execv.
    const std::optional<QString> program = scheduled();
    if (!program || !program->startsWith(u'/')) {
        return;
    }
    const QByteArray path = QFile::encodeName(*program);
    // The new program gets its own path as the only argument.
    char* const arguments[] = {const_cast<char*>(path.constData()), nullptr};
    ::execv(path.constData(), arguments);
    // Reached only on failure, since a successful execv does not return.
    qCWarning(relaunchLog) << "the installed update could not be started; errno" << errno;
}
