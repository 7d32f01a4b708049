/*
 * Builds a finished text from a format by copying it character by character and swapping in one
 * argument on the way.
 */
#include "core/InputTextFormat.h"

#include <QLocale>

namespace {

// Replaces the first `placeholder` by `replacement` and every "%%" by "%", in one pass so that the
// replacement itself is never scanned again.
QString fill(const QString& format, QStringView placeholder, const QString& replacement)
{
    QString result;
    result.reserve(format.size() + replacement.size());
    bool filled = false;
    for (qsizetype i = 0; i < format.size();) {
        const QStringView rest = QStringView(format).mid(i);
        // Tested before the placeholder, so "%%@" comes out as the literal "%@" and does not take
        // the argument.
        if (rest.startsWith(u"%%")) {
            result += u'%';
            i += 2;
        } else if (!filled && rest.startsWith(placeholder)) {
            result += replacement;
            filled = true;
            i += placeholder.size();
        } else {
            result += format.at(i);
            ++i;
        }
    }
    return result;
}

} // namespace

QString InputTextFormat::withText(const QString& format, const QString& argument)
{
    return fill(format, u"%@", argument);
}

QString InputTextFormat::withDecimal(const QString& format, double argument)
{
    QLocale locale;
    // Without this, 1234.5 would read "1,234.5" in an English locale; with it, "1234.5".
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return fill(format, u"%.1f", locale.toString(argument, 'f', 1));
}
