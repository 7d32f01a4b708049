#include "translation/TranslationDisplaySettings.h"

#include "core/InputTextBundle.h"
#include "core/TranslationTexts.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {

double clampSize(double value, double fallback, double lowest, double highest)
{
    if (!std::isfinite(value)) {
        return fallback;
    }
    return std::min(std::max(value, lowest), highest);
}

// The transcript's own texts: "Translation" names the translated text there, apart from the
// feature's name in the translation context.
QString transcriptText(const char* key)
{
    static const InputTextBundle bundle(QStringLiteral(":/i18n/translation"), QStringLiteral("quibrel_translation"),
                                        "Transcript");
    return bundle.text(key);
}

} // namespace

double TranslationDisplaySettings::clampFontSize(double value)
{
    return clampSize(value, defaultFontSize, minimumFontSize, maximumFontSize);
}

double TranslationDisplaySettings::clampOverlayFontSize(double value)
{
    return clampSize(value, defaultOverlayFontSize, minimumOverlayFontSize, maximumOverlayFontSize);
}

TranslationDisplaySettings TranslationDisplaySettings::clamped() const
{
    TranslationDisplaySettings result = *this;
    result.fontSize = clampFontSize(fontSize);
    result.overlayFontSize = clampOverlayFontSize(overlayFontSize);
    return result;
}

QJsonObject TranslationDisplaySettings::toJson() const
{
    return QJsonObject{
        {QStringLiteral("layout"), rawValue(layout)},
        {QStringLiteral("content"), rawValue(content)},
        {QStringLiteral("fontSize"), fontSize},
        {QStringLiteral("bold"), bold},
        {QStringLiteral("overlayFontSize"), overlayFontSize},
        {QStringLiteral("overlayBold"), overlayBold},
    };
}

std::optional<TranslationDisplaySettings> TranslationDisplaySettings::fromJson(const QJsonObject& json)
{
    const QJsonValue layout = json.value(QStringLiteral("layout"));
    const QJsonValue content = json.value(QStringLiteral("content"));
    const QJsonValue fontSize = json.value(QStringLiteral("fontSize"));
    const QJsonValue bold = json.value(QStringLiteral("bold"));
    const QJsonValue overlayFontSize = json.value(QStringLiteral("overlayFontSize"));
    const QJsonValue overlayBold = json.value(QStringLiteral("overlayBold"));
    if (!layout.isString() || !content.isString() || !fontSize.isDouble() || !bold.isBool() ||
        !overlayFontSize.isDouble() || !overlayBold.isBool()) {
        return std::nullopt;
    }
    const auto layoutValue = displayLayoutFromRawValue(layout.toString());
    const auto contentValue = displayContentFromRawValue(content.toString());
    if (!layoutValue || !contentValue) {
        return std::nullopt;
    }
    TranslationDisplaySettings settings;
    settings.layout = *layoutValue;
    settings.content = *contentValue;
    settings.fontSize = fontSize.toDouble();
    settings.bold = bold.toBool();
    settings.overlayFontSize = overlayFontSize.toDouble();
    settings.overlayBold = overlayBold.toBool();
    return settings;
}

QString rawValue(TranslationDisplaySettings::Layout layout)
{
    switch (layout) {
    case TranslationDisplaySettings::Layout::subtitles:
        return QStringLiteral("subtitles");
    case TranslationDisplaySettings::Layout::text:
        return QStringLiteral("text");
    }
    Q_UNREACHABLE();
    return {};
}

QString rawValue(TranslationDisplaySettings::Content content)
{
    switch (content) {
    case TranslationDisplaySettings::Content::bilingual:
        return QStringLiteral("bilingual");
    case TranslationDisplaySettings::Content::original:
        return QStringLiteral("original");
    case TranslationDisplaySettings::Content::translation:
        return QStringLiteral("translation");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<TranslationDisplaySettings::Layout> displayLayoutFromRawValue(QStringView raw)
{
    for (const auto layout : TranslationDisplaySettings::allLayouts) {
        if (raw == rawValue(layout)) {
            return layout;
        }
    }
    return std::nullopt;
}

std::optional<TranslationDisplaySettings::Content> displayContentFromRawValue(QStringView raw)
{
    for (const auto content : TranslationDisplaySettings::allContents) {
        if (raw == rawValue(content)) {
            return content;
        }
    }
    return std::nullopt;
}

QString title(TranslationDisplaySettings::Content content)
{
    switch (content) {
    case TranslationDisplaySettings::Content::bilingual:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Bilingual"));
    case TranslationDisplaySettings::Content::original:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Original"));
    case TranslationDisplaySettings::Content::translation:
        return transcriptText(QT_TRANSLATE_NOOP("Transcript", "Translation"));
    }
    Q_UNREACHABLE();
    return {};
}

QString title(TranslationDisplaySettings::Layout layout)
{
    switch (layout) {
    case TranslationDisplaySettings::Layout::subtitles:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Subtitle mode"));
    case TranslationDisplaySettings::Layout::text:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Text mode"));
    }
    Q_UNREACHABLE();
    return {};
}
