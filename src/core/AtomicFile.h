#pragma once

#include <QByteArray>
#include <QString>

// Files of the user's private data that are replaced whole: a reader sees the old bytes or the new
// ones, never a part, and nobody but the owner can read them at any moment.
class AtomicFile
{
public:
    // Writes the bytes to a temporary file beside the target, ".<name>.XXXXXX" (the six characters
    // chosen by mkostemp), flushes it to the disk and renames it over the target. The temporary is
    // set to exactly 0600 before the first byte goes in: a narrower umask would leave it unwritable
    // for the owner's later runs, and changing the mode after writing would leave the text readable
    // by others in between. On failure the target is left as it was, no temporary stays behind,
    // and a FileSystemError names the target and the step that failed ("create temporary file
    // for", "set permissions of", "write", "flush", "close", "replace").
    static void write(const QByteArray& bytes, const QString& target);
};
