/*
 * Keeps the login item as a single desktop entry file, whose path entryPath() builds from the
 * folder and the entry name. Registering writes the file, unregistering deletes it, and the status
 * is read from it each time. No result is cached, so changes the desktop or the user makes to the
 * file show at the next call.
 */
#include "platform/linux/XdgAutostartLoginItem.h"

#include "platform/linux/XdgDesktopSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Reads the [Desktop Entry] group's keys that say whether the desktop should start the entry.
bool entryIsEnabled(QFile& file)
{
    bool inMainGroup = false;
    // An entry with neither key counts as enabled.
    bool enabled = true;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            // Keys in other groups, such as the actions of an entry, must not decide; any other
            // header switches reading off until the main group returns.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) {
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals < 0) {
            continue;
        }
        // Spaces around the first equals sign are dropped, so "Hidden = true" gives "Hidden" and
        // "true".
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        // Either key is enough to turn the entry off, and no later line turns it on again. The
        // comparison is exact: "True" does not count as "true".
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            enabled = false;
        }
    }
    return enabled;
}

QString cannotFind(const QString& name)
{
    return QCoreApplication::translate("LoginItem", "%1 could not be found, so it cannot start at login.").arg(name);
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString entryName, QString displayName, QString executablePath,
                                             QString autostartFolder)
    : m_entryName(std::move(entryName)), m_displayName(std::move(displayName)),
      m_executablePath(std::move(executablePath)), m_folder(std::move(autostartFolder))
{
    if (m_folder.isEmpty()) {
        m_folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    }
}

QString XdgAutostartLoginItem::entryPath() const
{
    return m_folder + QLatin1Char('/') + m_entryName + QStringLiteral(".desktop");
}

std::optional<QString> XdgAutostartLoginItem::execLine(const QString& program)
{
    // A line break would end the Exec line and let the rest of the path be read as another key.
    if (program.isEmpty() || program.contains(QLatin1Char('\n')) || program.contains(QLatin1Char('\r')) ||
        program.contains(QChar(0))) {
        return std::nullopt;
    }
    // Inside double quotes the format reserves ", `, $ and \ (each escaped with a backslash); % starts
    // a field code anywhere and is doubled. The value as a whole is then a string whose own escape
    // character, the backslash, is doubled once more.
    QString quoted = QStringLiteral("\"");
    // For the path /opt/a$b%c this loop builds "/opt/a\$b%%c", quotes included.
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        } else if (c == QLatin1Char('%')) {
            quoted += QLatin1Char('%');
        }
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // This must come last, because it also doubles the backslashes added above: \$ becomes \\$,
    // and a backslash in the path itself ends up as four.
    return quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

LoginItemService::Status XdgAutostartLoginItem::status()
{
    QFile file(entryPath());
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) {
        // Without a readable entry the program decides: one that can be run may still be
        // registered, a missing one cannot.
        return QFileInfo(m_executablePath).isExecutable() ? Status::notRegistered : Status::notFound;
    }
    return entryIsEnabled(file) ? Status::enabled : Status::notRegistered;
}

bool XdgAutostartLoginItem::registerItem(QString* error)
{
    const std::optional<QString> exec = execLine(m_executablePath);
    // Checked before anything is written, so a refused registration leaves an existing entry as it
    // was.
    if (!exec || !QFileInfo(m_executablePath).isExecutable()) {
        if (error) {
            *error = cannotFind(m_displayName);
        }
        return false;
    }
    QByteArray entry;
    entry += "[Desktop Entry]\n";
    entry += "Type=Application\n";
    entry += "Name=" + m_displayName.toUtf8() + '\n';
    entry += "Exec=" + exec->toUtf8() + '\n';
    // The whole file is replaced, so a Hidden=true left in an earlier entry disappears and the
    // item reads as enabled again.
    entry += "X-GNOME-Autostart-enabled=true\n";

    QSaveFile file(entryPath());
    // The folder has to exist before QSaveFile can create its temporary file there. Only commit()
    // puts the new content in place; after a failed open or a short write the old entry remains.
    const bool written = QDir().mkpath(m_folder) && file.open(QIODevice::WriteOnly) &&
                         file.write(entry) == entry.size() && file.commit();
    if (!written && error) {
        *error = QCoreApplication::translate("LoginItem", "Could not set %1 to start at login: %2")
                     .arg(m_displayName, file.errorString());
    }
    return written;
}

bool XdgAutostartLoginItem::unregisterItem(QString* error)
{
    QFile file(entryPath());
    // exists() follows links and is false for a dangling one, so the link test makes sure such an
    // entry is removed too. An entry that is already gone counts as success.
    if (!QFileInfo(file).exists() && !QFileInfo(file).isSymLink()) {
        return true;
    }
    if (file.remove()) {
        return true;
    }
    if (error) {
        *error = QCoreApplication::translate("LoginItem", "Could not stop %1 from starting at login: %2")
                     .arg(m_displayName, file.errorString());
    }
    return false;
}

// Searches the PATH and drops the result, so the caller does not learn whether an editor was
// started.
void XdgAutostartLoginItem::openLoginItemsSettings()
{
    // The desktops' own editors of the programs started at login.
    XdgDesktopSettings::startFirstInstalled({{QStringLiteral("gnome-tweaks"), {}},
                                             {QStringLiteral("systemsettings"), {QStringLiteral("kcm_autostart")}},
                                             {QStringLiteral("xfce4-session-settings"), {}}});
}
