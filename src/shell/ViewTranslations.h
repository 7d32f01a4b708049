#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTranslator;

// The translation tables of the views and the shell ("quibrel_views_<language>.qm", compiled into the
// program) and Qt's own (its dialogs and standard controls), installed for the user's languages for
// as long as this object lives. English is the source language and has no table: the texts are
// written in it. The engines' texts have tables of their own, which they look up themselves.
class ViewTranslations
{
public:
    // Where the program carries the views' tables.
    static const QString tableDirectory;
    static const QString tableName;

    // Installs the tables of the first of `languages` (the user's interface languages, most preferred
    // first, as QLocale::uiLanguages gives them) that is English or that `directory` has a table for;
    // a language without a table is passed over for the next.
    explicit ViewTranslations(const QStringList& languages, const QString& directory = tableDirectory);
    ~ViewTranslations();
    ViewTranslations(const ViewTranslations&) = delete;
    ViewTranslations& operator=(const ViewTranslations&) = delete;

private:
    std::vector<std::unique_ptr<QTranslator>> m_installed;
};
