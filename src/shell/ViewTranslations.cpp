/*
 * Picks one language from the user's list and installs its translators in the application, the
 * views' first and Qt's own second. The application keeps only plain pointers, so m_installed owns
 * the translators and the destructor removes them.
 */
#include "shell/ViewTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

const QString ViewTranslations::tableDirectory = QStringLiteral(":/i18n/views");
const QString ViewTranslations::tableName = QStringLiteral("quibrel_views");

ViewTranslations::ViewTranslations(const QStringList& languages, const QString& directory)
{
    for (const QString& language : languages) {
        const QLocale locale(language);
        // English ends the search with nothing installed: for "en_US", "de" the German table is
        // not tried, as it would replace the English texts.
        if (locale.language() == QLocale::English) {
            return;
        }
        // QLocale falls back to C for a name it can't interpret, so such an entry is passed over.
        if (locale.language() == QLocale::C) {
            continue;
        }
        auto views = std::make_unique<QTranslator>();
        // Only this language and its less specific forms ("pt_BR", then "pt"), never the next one.
        if (!views->load(QLocale(language), tableName, QStringLiteral("_"), directory)) {
            continue;
        }
        QCoreApplication::installTranslator(views.get());
        // Moving the unique_ptr leaves the translator at the address just installed.
        m_installed.push_back(std::move(views));
        // Qt's own texts in the same language, where the system carries them.
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt.get());
            m_installed.push_back(std::move(qt));
        }
        return;
    }
}

ViewTranslations::~ViewTranslations()
{
    for (const auto& translator : m_installed) {
        QCoreApplication::removeTranslator(translator.get());
    }
}
