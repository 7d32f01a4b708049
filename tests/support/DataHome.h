#pragma once

#include <QStandardPaths>
#include <QString>

// The user's data folder as this test process sees it (TestMain gives each process one of its own):
// what the composition root hands the engines that keep files there.
inline QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
