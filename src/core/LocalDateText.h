#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// Dates and times as the user's locale writes them in lists, through ICU: the medium date
// ("Mar 1, 2025", "01.03.2025", "2025/03/01") that Qt's long and short formats do not offer, and the
// short time ("9:30 AM", "09:30"), hour and minute in every locale.
class LocalDateText
{
public:
    LocalDateText() = delete;

    // The calendar date in the locale's medium form (abbreviated month, day and year).
    static QString mediumDate(const QDate& date, const QLocale& locale = QLocale());
    // Hour and minute of the time in local time, with an AM/PM marker where the locale uses one.
    static QString shortTime(const QDateTime& time, const QLocale& locale = QLocale());
};
