#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

class QSettings;

// The user's defaults: the program's QSettings file, readable by its owner alone. Every key is the
// system's own ("showBar", "shortcut", "accountIsGuest", ...).
class UserDefaults
{
public:
    UserDefaults() = delete;

    // The standard settings of the program (organisation and application name set), whose file is
    // made owner-only before anything is written to it: the settings hold the account's label and
    // the user's figures. QSettings rewrites the file through a temporary that keeps the existing
    // file's permissions, so the mode set here stays.
    static std::shared_ptr<QSettings> standard();

    // Makes the settings' file owner-only (creating it, and its folder owner-only, when missing).
    // False when it could not.
    static bool restrictToOwner(const QString& fileName);

    // A Boolean stored under the key: a value written as a Boolean in this run, or, after the file
    // was read back, the text "true" or "false" that a Boolean is stored as. Anything else (absent,
    // another text, a number) is none.
    static std::optional<bool> boolean(const QSettings& settings, QStringView key);
};
