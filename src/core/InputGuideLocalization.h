#pragma once

#include <QString>
#include <QStringList>

// The localizations in which the keyboard's first-use guide is offered. They name localizations,
// not service languages: Hebrew is "he" and Norwegian "nb" here.
class InputGuideLocalization
{
public:
    InputGuideLocalization() = delete;

    // The 40 tags, in alphabetical order without regard to case.
    static const QStringList& supported();

    // The supported localization that best serves the preferred languages (most preferred first),
    // or "en" when none does.
    static QString localization(const QStringList& preferences);
};
