#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// How one translation mode shows its transcript and its floating subtitles. A plain value, compared
// field by field; the sizes are points.
struct TranslationDisplaySettings
{
    // Subtitle mode or text mode.
    enum class Layout
    {
        subtitles,
        text,
    };

    // Which texts the subtitles show.
    enum class Content
    {
        bilingual,
        original,
        translation,
    };

    static constexpr std::array<Layout, 2> allLayouts{Layout::subtitles, Layout::text};
    static constexpr std::array<Content, 3> allContents{Content::bilingual, Content::original, Content::translation};

    static constexpr double defaultFontSize = 20;
    static constexpr double minimumFontSize = 12;
    static constexpr double maximumFontSize = 32;
    static constexpr double defaultOverlayFontSize = 22;
    static constexpr double minimumOverlayFontSize = 14;
    static constexpr double maximumOverlayFontSize = 36;

    Layout layout = Layout::subtitles;
    Content content = Content::bilingual;
    // The transcript's font.
    double fontSize = defaultFontSize;
    bool bold = false;
    // The floating subtitles' and the captions' font over the video.
    double overlayFontSize = defaultOverlayFontSize;
    bool overlayBold = false;

    // The transcript size within 12 to 32; a value that is no finite number gives 20.
    static double clampFontSize(double value);
    // The floating subtitle size within 14 to 36; a value that is no finite number gives 22.
    static double clampOverlayFontSize(double value);
    // These settings with both sizes clamped.
    TranslationDisplaySettings clamped() const;

    // The stored form: "layout", "content" (raw values), "fontSize", "bold", "overlayFontSize",
    // "overlayBold". Reading needs every key with its JSON type and a known raw value (other keys are
    // ignored); anything else gives none. Sizes are read as stored, not clamped.
    QJsonObject toJson() const;
    static std::optional<TranslationDisplaySettings> fromJson(const QJsonObject& json);

    friend bool operator==(const TranslationDisplaySettings&, const TranslationDisplaySettings&) = default;
};

// "subtitles", "text".
QString rawValue(TranslationDisplaySettings::Layout layout);
// "bilingual", "original", "translation".
QString rawValue(TranslationDisplaySettings::Content content);
// Exactly one of the raw values; anything else gives none.
std::optional<TranslationDisplaySettings::Layout> displayLayoutFromRawValue(QStringView raw);
std::optional<TranslationDisplaySettings::Content> displayContentFromRawValue(QStringView raw);

// The names people see for a content and a layout, in the current locale's language: "Bilingual",
// "Original", "Translation"; "Subtitle mode", "Text mode". The transcript pane's header shows them as
// well as the display settings, so they live beside the values.
QString title(TranslationDisplaySettings::Content content);
QString title(TranslationDisplaySettings::Layout layout);

// Display settings keyed by a translation mode's raw value.
using TranslationDisplayPreferences = QMap<QString, TranslationDisplaySettings>;
