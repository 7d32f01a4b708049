/*
 * Maps each translation mode to its stored name and its displayed title, and reads stored names
 * back from JSON. Encoding and decoding share the names in rawValue(), so changing one there makes
 * values already stored under the old name undecodable.
 */
#include "core/TranslationMode.h"

#include "core/TranslationTexts.h"

QString rawValue(TranslationMode mode)
{
    switch (mode) {
    case TranslationMode::microphone:
        return QStringLiteral("microphone");
    case TranslationMode::conversation:
        return QStringLiteral("conversation");
    case TranslationMode::systemAudio:
        return QStringLiteral("systemAudio");
    case TranslationMode::media:
        return QStringLiteral("media");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<TranslationMode> translationModeFromRawValue(QStringView raw)
{
    // Searches by comparing with rawValue(), so the names are spelled once. The match is exact:
    // "Microphone" finds nothing. A mode absent from allTranslationModes could be written but not
    // read back.
    for (TranslationMode mode : allTranslationModes) {
        if (raw == rawValue(mode)) {
            return mode;
        }
    }
    return std::nullopt;
}

QString title(TranslationMode mode)
{
    switch (mode) {
    case TranslationMode::microphone:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Live interpretation"));
    case TranslationMode::conversation:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Conversation"));
    case TranslationMode::systemAudio:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "App audio"));
    case TranslationMode::media:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Video & audio files"));
    }
    Q_UNREACHABLE();
    return {};
}

QJsonValue InputJsonCoding<TranslationMode>::encode(TranslationMode mode)
{
    return rawValue(mode);
}

TranslationMode InputJsonCoding<TranslationMode>::decode(const JsonValue& json, const QString& path)
{
    const QString raw = InputJsonCoding<QString>::decode(json, path);
    // "browser" is accepted on input as another name for systemAudio; encoding the result writes
    // "systemAudio".
    if (raw == u"browser") {
        return TranslationMode::systemAudio;
    }
    if (const auto mode = translationModeFromRawValue(raw)) {
        return *mode;
    }
    throw InputDecodingError(path, QStringLiteral("Unknown translation mode"));
}
