#pragma once

#include <QString>
#include <QStringList>

// Where the onboarding film and its poster are found: the program's installed data folder (found
// from where the program runs), then the build tree that made them. Never the working directory.
class OnboardingFilmFiles
{
public:
    static constexpr auto filmName = "onboarding-film-scene.mp4";
    static constexpr auto posterName = "OnboardingFilmPoster.png";

    // The folders searched, in order, for a program that runs from `programFolder`.
    static QStringList folders(const QString& programFolder);
    // The first existing file of that name in folders() of the running program; empty when none.
    static QString find(const QString& name);
    static QString film() { return find(QString::fromLatin1(filmName)); }
    static QString poster() { return find(QString::fromLatin1(posterName)); }
};
