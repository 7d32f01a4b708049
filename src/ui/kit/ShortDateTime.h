#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// How a saved item's moment reads in a list.
class ShortDateTime
{
public:
    // The abbreviated month, the day, the hour (with the day period where the locale uses one) and
    // the minute of `date` in local time, in the order and form of `locale`.
    static QString text(const QDateTime& date, const QLocale& locale = QLocale());
};
