#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// What stands where a plugin should be, for the tests of a program whose plugin is missing or broken.
enum class PluginStand
{
    nothing,
    aFileOfAnotherKind
};

// Puts `stand` into `folder` under the plugin's file name; false when it could not be written.
inline bool placePluginStand(const QTemporaryDir& folder, const QString& fileName, PluginStand stand)
{
    if (stand == PluginStand::nothing) {
        return folder.isValid();
    }
    QFile file(folder.filePath(fileName));
    return folder.isValid() && file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\necho not a library\n") > 0;
}
