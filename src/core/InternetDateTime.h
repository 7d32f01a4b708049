#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

// An internet date and time as the service writes it: "2025-03-01T09:30:00Z", with an optional
// fraction of a second and "Z" or an offset ("+01:00", "+0100"). The one parser of such texts.
struct InternetDateTime
{
    qint64 wholeSeconds = 0; // since 1970, UTC
    qint64 nanoseconds = 0;  // the fraction of the second, 0 to 999,999,999

    // None for anything else: no zone, an impossible date or time, an offset beyond 23:59, or a
    // fraction when `allowFraction` is false.
    static std::optional<InternetDateTime> parse(QStringView text, bool allowFraction = true);

    double secondsSince1970() const { return static_cast<double>(wholeSeconds) + nanoseconds / 1e9; }
    // To the millisecond, the rest of the fraction cut off.
    QDateTime toDateTime() const
    {
        return QDateTime::fromMSecsSinceEpoch(wholeSeconds * 1000 + nanoseconds / 1'000'000, Qt::UTC);
    }
};
