/*
 * Looks up film assets by name in an ordered list of folders fixed at build time, relative to the
 * program first.
 */
#include "ui/onboarding/OnboardingFilmFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QStringList OnboardingFilmFiles::folders(const QString& programFolder)
{
    return {QDir::cleanPath(programFolder + QStringLiteral("/" QUIBREL_FILM_FROM_PROGRAM)),
            QStringLiteral(QUIBREL_FILM_BUILD_FOLDER)};
}

QString OnboardingFilmFiles::find(const QString& name)
{
    for (const QString& folder : folders(QCoreApplication::applicationDirPath())) {
        const QFileInfo file(QDir(folder).filePath(name));
        // A directory of that name is passed over, and the search goes on.
        if (file.isFile()) {
            return file.absoluteFilePath();
        }
    }
    return {};
}
