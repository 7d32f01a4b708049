#pragma once

#include <QLocale>
#include <QString>

#include <memory>

// Whether texts contain one search text, as the search fields of the lists decide it: the locale's
// collation at secondary strength, so that letters differing only in case match and letters
// differing in accents do not. The search text is taken literally (nothing in it is pattern syntax)
// and as it is, white space included. Made once per search and asked for every text.
class SearchContainment
{
public:
    SearchContainment(const QString& search, const QLocale& locale = QLocale());
    ~SearchContainment();
    SearchContainment(const SearchContainment&) = delete;
    SearchContainment& operator=(const SearchContainment&) = delete;

    // An empty text contains nothing (an empty search is the caller's "keep everything").
    bool foundIn(const QString& text);

private:
    struct Collation;

    QString m_search;
    std::unique_ptr<Collation> m_collation;
};
