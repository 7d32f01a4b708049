#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

struct stat;

// The entries of one directory, read one by one without following links. Clean-ups of the store and
// of the recordings walk folders that another process may change meanwhile, so an entry that is gone
// by the time it is looked at simply reads as absent.
class DirectoryListing
{
public:
    // Opens the directory; throws FileSystemError ("list") when it cannot be read.
    explicit DirectoryListing(const QString& directory);
    ~DirectoryListing();
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    // The next entry's name ("." and ".." left out), or none at the end; throws FileSystemError on a
    // read error.
    std::optional<QByteArray> next();

    // The entry's own status (a link is not followed), or none when it has gone.
    std::optional<struct stat> status(const QByteArray& name) const;

    // Removes the entry, best effort: what cannot go now goes at a later clean-up.
    void remove(const QByteArray& name) const;

    // The time since 1970 at which a status says its entry was last modified.
    static std::chrono::nanoseconds modified(const struct stat& status);

private:
    struct Handle;
    QString m_directory;
    std::unique_ptr<Handle> m_handle;
};
