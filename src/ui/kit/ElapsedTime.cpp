/*
 * Formats a time in seconds, with minutes running past 59 rather than into hours.
 */
#include "ui/kit/ElapsedTime.h"

#include <algorithm>
#include <cmath>

QString ElapsedTime::text(double seconds)
{
    // NaN, infinities and negative values read "0:00"; fractions are dropped, so 59.9 reads
    // "0:59".
    const qint64 whole = std::isfinite(seconds) ? qint64(std::floor(std::max(0.0, seconds))) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}
