#include "core/LocalDateText.h"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <limits>
#include <memory>

namespace {

// The locale's formatter of one style: a date in UTC (the date is a calendar day, not a moment), or
// a time in the machine's zone. Its Gregorian calendar runs back without the switch to the Julian
// calendar of 1582, as Qt's dates do, so the first day of year 1 is written as that day.
std::unique_ptr<icu::DateFormat> formatter(const QLocale& locale, bool date)
{
    const std::string id = locale.name().toStdString();
    std::unique_ptr<icu::DateFormat> format(
        date ? icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icu::Locale(id.c_str()))
             : icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale(id.c_str())));
    if (!format) {
        return nullptr;
    }
    format->adoptTimeZone(date ? icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC"))
                               : icu::TimeZone::createDefault());
    if (auto* calendar = dynamic_cast<icu::GregorianCalendar*>(const_cast<icu::Calendar*>(format->getCalendar()))) {
        UErrorCode status = U_ZERO_ERROR;
        calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
    }
    return format;
}

QString written(const icu::DateFormat& format, qint64 msecsSinceEpoch)
{
    icu::UnicodeString text;
    format.format(static_cast<UDate>(msecsSinceEpoch), text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QString LocalDateText::mediumDate(const QDate& date, const QLocale& locale)
{
    const auto format = formatter(locale, true);
    if (!format || !date.isValid()) {
        return locale.toString(date, QLocale::ShortFormat);
    }
    return written(*format, QDateTime(date, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
}

QString LocalDateText::shortTime(const QDateTime& time, const QLocale& locale)
{
    const auto format = formatter(locale, false);
    if (!format || !time.isValid()) {
        return locale.toString(time.toLocalTime().time(), QLocale::ShortFormat);
    }
    return written(*format, time.toMSecsSinceEpoch());
}
