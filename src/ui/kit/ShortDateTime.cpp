/*
 * Formats a moment with ICU, using a pattern derived from the locale rather than a fixed one.
 * text() asks dateFormat() for the formatter, which is kept in a single slot between calls, and
 * falls back to Qt's short format when there is none.
 */
#include "ui/kit/ShortDateTime.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <memory>
#include <utility>

namespace {

QString qtText(const icu::UnicodeString& text)
{
    // The length is passed explicitly because ICU's buffer need not end in a null character.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QLocale& locale)
{
    return icu::Locale(locale.name().toStdString().c_str());
}

// The date format of one locale, kept while the locale stays the same: making one reads the
// locale's pattern data.
struct DateFormat
{
    QString locale;
    std::unique_ptr<icu::SimpleDateFormat> format;
};

icu::SimpleDateFormat* dateFormat(const QLocale& locale)
{
    static DateFormat cached;
    if (cached.format && cached.locale == locale.name()) {
        return cached.format.get();
    }
    // Emptied first, so a failure below leaves no formatter of the previous locale behind, and the
    // next call tries again.
    cached = {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icu = icuLocale(locale);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu, status));
    if (U_FAILURE(status) || !generator) {
        return nullptr;
    }
    // The skeleton names the wanted fields, not their order. Its j stands for the locale's
    // preferred hour cycle, giving 14:07 in one locale and 2:07 PM in another.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"MMMdjmm"), status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, icu, status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    cached = {locale.name(), std::move(format)};
    return cached.format.get();
}

} // namespace

QString ShortDateTime::text(const QDateTime& date, const QLocale& locale)
{
    icu::SimpleDateFormat* format = dateFormat(locale);
    if (format == nullptr || !date.isValid()) {
        return locale.toString(date.toLocalTime(), QLocale::ShortFormat);
    }
    icu::UnicodeString text;
    // UDate counts milliseconds since the epoch, as toMSecsSinceEpoch() does.
    format->format(UDate(date.toMSecsSinceEpoch()), text);
    return qtText(text);
}
