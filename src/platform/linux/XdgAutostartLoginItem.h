#pragma once

#include "platform/LoginItemService.h"

#include <QString>

#include <optional>

// The login item as freedesktop.org desktops keep it: a desktop entry named after the application in
// the user's autostart folder ($XDG_CONFIG_HOME/autostart), whose quoted Exec line starts the program.
// The user's desktop may turn it off in the entry itself (Hidden, or GNOME's own key), which reads as
// not registered.
class XdgAutostartLoginItem final : public LoginItemService
{
public:
    // `entryName` is the entry's file name without ".desktop"; an empty folder means the user's own.
    XdgAutostartLoginItem(QString entryName, QString displayName, QString executablePath, QString autostartFolder = {});

    Status status() override;
    bool registerItem(QString* error) override;
    bool unregisterItem(QString* error) override;
    void openLoginItemsSettings() override;

    QString entryPath() const;

    // The Exec value that runs exactly `program` with no arguments: quoted, with the characters the
    // desktop entry format reserves escaped, so that no part of the path is read as a field code,
    // a second argument or a shell word. Nothing for a path that cannot be written on one line.
    static std::optional<QString> execLine(const QString& program);

private:
    QString m_entryName;
    QString m_displayName;
    QString m_executablePath;
    QString m_folder;
};
