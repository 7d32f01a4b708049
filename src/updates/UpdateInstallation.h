#pragma once

#include <QString>

#include <optional>

// An installation the program can replace by itself: a folder (the prefix) that the user may write,
// laid out as
//
//   <prefix>/versions/<version>/...      one folder per installed version, bin/quibrel among its files
//   <prefix>/current -> versions/<version>   the link the desktop entry and the relaunch start through
//   <prefix>/staging/                    private (0700) folders of the downloads under way
//
// Installing a version moves its unpacked folder into versions/ and points "current" at it with one
// rename(2), so the link names the old or the new version and never anything between. The running
// program keeps its own folder until it quits; the next launch removes it.
//
// All of it blocks: call it off the UI thread.
class UpdateInstallation
{
public:
    // The installation the program at `executable` runs from, when its path is
    // <prefix>/versions/<version>/<relative path> and <prefix>/current leads to that version's folder;
    // otherwise none (a package of the distribution, a build folder).
    static std::optional<UpdateInstallation> detect(const QString& executable, const QString& version);

    const QString& prefix() const { return m_prefix; }
    const QString& version() const { return m_version; }
    // The executable's path inside a version's folder ("bin/quibrel").
    const QString& executable() const { return m_executable; }

    // Whether the user may replace the installation (the prefix and its versions folder are
    // writable).
    bool isWritable() const;

    QString versionsFolder() const;
    QString currentLink() const;
    QString stagingFolder() const;

    // A new private folder (0700) for one download under the staging folder. Throws UpdateError
    // installFailed.
    QString makeStagingFolder() const;
    // Removes what earlier runs left in the staging folder.
    void clearStaging() const;

    // Puts the unpacked `folder` of `version` (inside a staging folder of this installation) in place
    // and points "current" at it; returns the path to relaunch (through "current"). Records the
    // installation, so the next launch can tell that it runs the update. Throws UpdateError
    // installFailed, with "current" unchanged and the folder back where it was.
    QString install(const QString& folder, const QString& version) const;

    // The version the last installation put in place, once: the record is removed. When the running
    // version is that one, the version it replaced is removed too.
    std::optional<QString> takeInstalledVersion() const;

    // Removes a folder and everything in it without following a link out of it.
    static void removeFolder(const QString& path);

private:
    QString m_prefix;
    QString m_version;
    QString m_executable;
};
