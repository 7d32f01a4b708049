#pragma once

#include <QString>

// Folders that hold the user's private data (the shared store, recordings, saved translations).
class PrivateFolders
{
public:
    // Creates the folder and every missing parent, each owner-only (0700); folders that exist are
    // left as they are. Throws FileSystemError ("create directory") naming the first part that
    // could not be made, ENOTDIR when a file stands where a folder belongs.
    static void make(const QString& path);
};
