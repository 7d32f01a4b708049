#pragma once

#include "core/InputTextBundle.h"

#include <QList>
#include <QString>
#include <QStringList>

// The fixed catalogue of the 109 languages a voice input can be written in: the code the service
// knows ("zh", "iw", "fr-CA", ...) with a name in the language of the application's interface.
// Names are looked up like the core's texts, from a localization chosen from a preference list,
// and name no product.
class InputTargetLanguages
{
public:
    InputTargetLanguages() = delete;

    struct Language
    {
        QString code;
        QString name;

        bool operator==(const Language&) const = default;
    };

    // The 109 rows in catalogue order, named for the localization chosen from `preferences`
    // (localization tags, most preferred first). Built anew on every call.
    static QList<Language> catalog(const QStringList& preferences);
    // The catalogue for the application's preferred localizations.
    static QList<Language> all();
    // "Original language", read like the names, for the application's preferred localizations.
    static QString originalLanguage();

    // The core localization that serves `preferences`, or "en" when none does.
    static QString localization(const QStringList& preferences);
    // The table the names are read from: the chosen localization's, or the core's texts as a whole
    // (with the language the current locale selects) when that localization is not carried.
    static InputTextBundle::Table bundle(const QStringList& preferences);

    // The application's localizations in the order of the user's preferences: the one that the
    // user's preferred languages select, or "en".
    static QStringList applicationLocalizations();

    static QString done();
    static QString tapToSpeak();
};
