#pragma once

#include <QString>

// Fills the placeholders of a looked-up text in the manner of printf: "%@" takes a text as it is
// (no locale is involved), "%.1f" takes a number with one digit after the decimal separator of the
// current locale, and "%%" is a literal percent sign. Other placeholders are left as they stand.
class InputTextFormat
{
public:
    InputTextFormat() = delete;

    static QString withText(const QString& format, const QString& argument);
    static QString withDecimal(const QString& format, double argument);
};
