#pragma once

#include <QMap>
#include <QString>

// How the transcript and the floating subtitles of one translation mode are shown.
struct TranslationDisplaySettings
{
    enum class Layout
    {
        subtitles,
        text,
    };
    enum class Content
    {
        bilingual,
        original,
        translation,
    };

    Layout layout = Layout::subtitles;
    Content content = Content::bilingual;
    // Points.
    double fontSize = 20;
    bool bold = false;
    double overlayFontSize = 22;
    bool overlayBold = false;

    friend bool operator==(const TranslationDisplaySettings&, const TranslationDisplaySettings&) = default;
};

// Display settings keyed by a translation mode's raw value.
using TranslationDisplayPreferences = QMap<QString, TranslationDisplaySettings>;
