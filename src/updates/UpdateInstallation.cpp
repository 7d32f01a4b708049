/*
 * Finds the versioned folder layout the running program sits in and swaps a new version into it.
 * Detection derives the prefix, the version and the program's relative path, on which every later
 * path is built. A run then makes a staging folder, has its unpacked release moved into the
 * versions folder and ends by switching the "current" link. A small JSON record carries the old
 * and new version to the next launch, which consumes it and deletes the replaced folder.
 */
#include "updates/UpdateInstallation.h"

#include "updates/UpdateError.h"
#include "updates/UpdateVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(installLog, "com.duskmarrowfield.wrenikmacos.updates")

constexpr auto versionsName = "versions";
constexpr auto currentName = "current";
constexpr auto stagingName = "staging";
// The record of the last installation, read by the next launch.
constexpr auto recordName = ".installed-update.json";

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

[[noreturn]] void installFailed(const char* why)
{
    qCWarning(installLog) << "update not installed:" << why;
    throw UpdateError::framework(UpdateError::installFailed);
}

bool isRealFolder(const QString& path)
{
    // lstat describes a symbolic link itself, so a link to a folder does not count as a folder
    // here.
    struct stat status
    {
    };
    return ::lstat(encoded(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool exists(const QString& path)
{
    // With lstat a dangling link exists too, which matters because it still occupies the name.
    struct stat status
    {
    };
    return ::lstat(encoded(path).constData(), &status) == 0;
}

// Removes a folder and everything in it, never following a link out of it.
void removeTree(const QString& path)
{
    struct stat status
    {
    };
    if (::lstat(encoded(path).constData(), &status) != 0) {
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        // Makes folders that a release left read-only removable again.
        ::chmod(encoded(path).constData(), 0700);
        // Hidden and System bring in dot files, sockets and broken links; an entry missed here
        // would make the rmdir below fail.
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            removeTree(entry.filePath());
        }
        ::rmdir(encoded(path).constData());
    } else {
        ::unlink(encoded(path).constData());
    }
}

} // namespace

std::optional<UpdateInstallation> UpdateInstallation::detect(const QString& executable, const QString& version)
{
    if (!UpdateVersion::parse(version)) {
        return std::nullopt;
    }
    // Resolves links first, so a program started through current/bin/quibrel is seen at its place
    // under versions/. The result is empty when the file does not exist.
    const QString program = QFileInfo(executable).canonicalFilePath();
    if (program.isEmpty()) {
        return std::nullopt;
    }
    // Climbs from the program towards the root. For /opt/q/versions/1.4.2/bin/quibrel, "bin" does
    // not match, "1.4.2" does and its parent is "versions", so the prefix is /opt/q and the
    // executable bin/quibrel. A mismatch at any step only moves on to the next parent.
    for (QDir folder = QFileInfo(program).dir(); !folder.isRoot(); folder.cdUp()) {
        if (folder.dirName() != version) {
            continue;
        }
        QDir versions = folder;
        if (!versions.cdUp() || versions.dirName() != QLatin1String(versionsName)) {
            continue;
        }
        QDir prefix = versions;
        if (!prefix.cdUp()) {
            continue;
        }
        // A version started directly while "current" leads to another one is not accepted.
        const QFileInfo current(prefix.filePath(QLatin1String(currentName)));
        if (!current.isSymLink() || current.canonicalFilePath() != folder.canonicalPath()) {
            continue;
        }
        UpdateInstallation installation;
        installation.m_prefix = prefix.absolutePath();
        installation.m_version = version;
        installation.m_executable = folder.relativeFilePath(program);
        return installation;
    }
    return std::nullopt;
}

bool UpdateInstallation::isWritable() const
{
    // Renaming entries in a folder takes write and search permission on it, hence both bits for
    // both folders.
    return ::access(encoded(m_prefix).constData(), W_OK | X_OK) == 0 &&
           ::access(encoded(versionsFolder()).constData(), W_OK | X_OK) == 0;
}

QString UpdateInstallation::versionsFolder() const
{
    return m_prefix + u'/' + QLatin1String(versionsName);
}

QString UpdateInstallation::currentLink() const
{
    return m_prefix + u'/' + QLatin1String(currentName);
}

QString UpdateInstallation::stagingFolder() const
{
    return m_prefix + u'/' + QLatin1String(stagingName);
}

QString UpdateInstallation::makeStagingFolder() const
{
    const QByteArray staging = encoded(stagingFolder());
    if (::mkdir(staging.constData(), 0700) != 0 && errno != EEXIST) {
        installFailed("the staging folder could not be made");
    }
    // EEXIST also covers a file or a link of that name. The type is tested before chmod, because
    // chmod would follow a link and change the folder behind it.
    if (!isRealFolder(stagingFolder()) || ::chmod(staging.constData(), 0700) != 0) {
        installFailed("the staging folder is no private folder");
    }
    // mkdtemp creates the folder with mode 0700 and writes its final name over the X characters,
    // so pattern holds the result.
    QByteArray pattern = staging + "/run-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        installFailed("a staging folder could not be made");
    }
    return QFile::decodeName(pattern);
}

void UpdateInstallation::clearStaging() const
{
    // Takes the staging folder itself too, so it must not run while a download still uses a folder
    // in there; makeStagingFolder creates it anew.
    removeTree(stagingFolder());
}

// The order matters: move the folder, check its program, write the record, and switch the link
// last, so that every earlier failure leaves "current" untouched.
QString UpdateInstallation::install(const QString& folder, const QString& version) const
{
    if (!UpdateVersion::parse(version) || version == m_version) {
        installFailed("not a version to install");
    }
    const QString target = versionsFolder() + u'/' + version;
    const QString current = currentLink();
    // Whatever goes wrong below moves the new folder back where it was unpacked, so that nothing of it
    // stays installed and the run's staging folder takes it away.
    const QString runFolder = QFileInfo(folder).path();
    // When the rename fails the folder is deleted instead, so that it does not remain under
    // versions/.
    const auto moveOut = [](const QString& path, const QString& aside) {
        if (::rename(encoded(path).constData(), encoded(aside).constData()) != 0) {
            removeTree(path);
        }
    };

    if (exists(target)) {
        // Left by an installation that did not finish: "current" never pointed at it.
        if (QFileInfo(current).canonicalFilePath() == QFileInfo(target).canonicalFilePath()) {
            installFailed("the version is the current one");
        }
        // The leftover has to go first, as rename cannot replace a folder that has content.
        moveOut(target, runFolder + QStringLiteral("/replaced"));
    }
    // rename works only within one file system, which is why staging lies under the same prefix as
    // versions.
    if (::rename(encoded(folder).constData(), encoded(target).constData()) != 0) {
        installFailed("the unpacked folder could not be moved into place");
    }

    // The new release must keep its program at the same relative path as the running one.
    const QString program = target + u'/' + m_executable;
    const QString resolved = QFileInfo(program).canonicalFilePath();
    const QFileInfo programInfo(resolved);
    // The resolved path must stay inside the new folder. The trailing slash keeps
    // versions/1.40/bin/quibrel from passing for a program of versions/1.4.
    if (resolved.isEmpty() || !resolved.startsWith(QFileInfo(target).canonicalFilePath() + u'/') ||
        !programInfo.isFile() || ::access(encoded(resolved).constData(), X_OK) != 0) {
        moveOut(target, folder);
        installFailed("the update holds no program to start");
    }

    // QSaveFile replaces the record only on commit, so a failed write leaves no half-written one.
    // If the process dies before the link is switched, the old version starts again and
    // takeInstalledVersion deletes no folder.
    QSaveFile record(m_prefix + u'/' + QLatin1String(recordName));
    const QJsonObject fields{{QStringLiteral("version"), version}, {QStringLiteral("previous"), m_version}};
    if (!record.open(QIODevice::WriteOnly) ||
        !record.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        record.write(QJsonDocument(fields).toJson(QJsonDocument::Compact)) < 0 || !record.commit()) {
        moveOut(target, folder);
        installFailed("the installation could not be recorded");
    }

    // symlink cannot overwrite an existing name, so the link is made under a unique one and
    // renamed over "current". Its target is relative, such as versions/1.5, and does not depend on
    // where the prefix lies.
    const QString link = m_prefix + QStringLiteral("/.current-") + QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray linkTarget = QByteArray(versionsName) + '/' + encoded(version);
    if (::symlink(linkTarget.constData(), encoded(link).constData()) != 0 ||
        ::rename(encoded(link).constData(), encoded(current).constData()) != 0) {
        ::unlink(encoded(link).constData());
        // Without this the next launch would report an installation that never took effect.
        QFile::remove(m_prefix + u'/' + QLatin1String(recordName));
        moveOut(target, folder);
        installFailed("the current link could not be replaced");
    }
    return current + u'/' + m_executable;
}

void UpdateInstallation::removeFolder(const QString& path)
{
    removeTree(path);
}

std::optional<QString> UpdateInstallation::takeInstalledVersion() const
{
    const QString path = m_prefix + u'/' + QLatin1String(recordName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Malformed JSON gives an empty object and thus an empty version. The record is removed before
    // its content is checked, so a bad one is not read again.
    const QJsonObject fields = QJsonDocument::fromJson(file.read(4096)).object();
    file.close();
    QFile::remove(path);

    const QString version = fields.value(QStringLiteral("version")).toString();
    const QString previous = fields.value(QStringLiteral("previous")).toString();
    if (!UpdateVersion::parse(version)) {
        return std::nullopt;
    }
    // With version 1.5 and previous 1.4.2 recorded, running 1.5 deletes versions/1.4.2, while
    // running 1.4.2 deletes nothing. Comparing previous with m_version protects the running
    // program's own folder.
    if (version == m_version && previous != m_version && UpdateVersion::parse(previous)) {
        // The version this one replaced runs no more.
        removeTree(versionsFolder() + u'/' + previous);
    }
    // This may differ from the running version, so the caller has to compare them.
    return version;
}
