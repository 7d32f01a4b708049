#pragma once

#include "core/InputJsonCoding.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The four kinds of translation session. The raw values are the stored and reported names.
enum class TranslationMode
{
    microphone,
    conversation,
    systemAudio,
    media,
};

inline constexpr std::array<TranslationMode, 4> allTranslationModes{
    TranslationMode::microphone, TranslationMode::conversation, TranslationMode::systemAudio, TranslationMode::media};

// "microphone", "conversation", "systemAudio", "media".
QString rawValue(TranslationMode mode);

// Exactly one of the four raw values (no trimming, no case folding); anything else gives none.
// The legacy stored name "browser" is no raw value: only reading a stored mode accepts it.
std::optional<TranslationMode> translationModeFromRawValue(QStringView raw);

// The mode's name for people, in the current locale's language.
QString title(TranslationMode mode);

// A mode is stored as its raw value. Reading also accepts "browser", the name application audio
// had in earlier versions, as systemAudio; any other text fails with "Unknown translation mode".
template <>
struct InputJsonCoding<TranslationMode>
{
    static QJsonValue encode(TranslationMode mode);
    static TranslationMode decode(const JsonValue& json, const QString& path);
};
