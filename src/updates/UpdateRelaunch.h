#pragma once

#include <QString>

#include <optional>

// The start of the installed update once the application has quit. The updater schedules it; the
// composition root calls execScheduled() after the event loop has ended and everything of the old
// program is torn down (its single-instance socket closed, its files written), so the new program
// starts as the only instance. The process image is replaced in place: no shell, no helper.
class UpdateRelaunch
{
public:
    UpdateRelaunch() = delete;

    // Starts `program` (an absolute path) after the application quits.
    static void schedule(const QString& program);
    static std::optional<QString> scheduled();
    static void clear();

    // Replaces this process with the scheduled program. Returns only when nothing is scheduled or the
    // program could not be started.
    static void execScheduled();
};
