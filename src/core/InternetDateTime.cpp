/*
 * Turns a timestamp text into whole seconds since 1970 in UTC plus nanoseconds, using one pattern
 * for the shape and Qt's date and time types for the ranges.
 */
#include "core/InternetDateTime.h"

#include <QRegularExpression>

std::optional<InternetDateTime> InternetDateTime::parse(QStringView text, bool allowFraction)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?([Zz]|([+-])(\d{2}):?(\d{2}))$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch() || (!allowFraction && match.hasCaptured(7))) {
        return std::nullopt;
    }
    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    // QTime accepts seconds up to 59, so a leap second written as ":60" gives none.
    const QTime time(number(4), number(5), number(6));
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    qint64 offsetSeconds = 0;
    if (match.hasCaptured(9)) {
        if (number(10) > 23 || number(11) > 59) {
            return std::nullopt;
        }
        // "-01:30" gives -5400. The offset is subtracted below, so 10:30+01:00 becomes 09:30 UTC.
        offsetSeconds = (number(10) * 3600 + number(11) * 60) * (match.captured(9) == u"-" ? -1 : 1);
    }
    InternetDateTime result;
    result.wholeSeconds = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch() - offsetSeconds;
    if (match.hasCaptured(7)) {
        // Digits beyond the nanosecond cannot change the value we keep.
        result.nanoseconds = match.captured(7).left(9).leftJustified(9, u'0').toLongLong();
    }
    return result;
}
