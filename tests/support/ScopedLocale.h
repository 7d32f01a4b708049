#pragma once

#include <QLocale>
#include <QString>

// Makes `name` ("de_DE", "en_US") the current locale for the life of the object, then restores the
// locale that was current before.
class ScopedLocale
{
public:
    explicit ScopedLocale(const QString& name) : m_previous(QLocale()) { QLocale::setDefault(QLocale(name)); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale m_previous;
};
