#include "translation/TranslationPreferences.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <cmath>

namespace {

const QString sourceKey = QStringLiteral("source");
const QString targetKey = QStringLiteral("target");
const QString speakKey = QStringLiteral("speak");
const QString speedKey = QStringLiteral("speed");
const QString noiseReductionKey = QStringLiteral("strongNoiseReduction");
const QString displaySettingsKey = QStringLiteral("displaySettings");
// Written by earlier versions, read only.
const QString legacyOriginalKey = QStringLiteral("original");
const QString legacySizeKey = QStringLiteral("size");

std::optional<QString> text(const QVariantMap& entry, const QString& key)
{
    const QVariant value = entry.value(key);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<bool> translationPreferencesBoolean(const QVariantMap& entry, const QString& key)
{
    const QVariant value = entry.value(key);
    if (value.typeId() != QMetaType::Bool) {
        return std::nullopt;
    }
    return value.toBool();
}

std::optional<double> number(const QVariantMap& entry, const QString& key)
{
    const QVariant value = entry.value(key);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

} // namespace

QString TranslationPreferences::key(const QUuid& userID)
{
    return QStringLiteral("translation-preferences-") + userID.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QVariantMap> TranslationPreferences::load(const QSettings& settings, const QUuid& userID)
{
    const QVariant stored = settings.value(key(userID));
    if (stored.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return stored.toMap();
}

TranslationPreferences::Values TranslationPreferences::apply(const QVariantMap& entry)
{
    Values values;
    values.source = text(entry, sourceKey).value_or(values.source);
    values.target = text(entry, targetKey).value_or(values.target);
    values.speak = translationPreferencesBoolean(entry, speakKey).value_or(false);
    const std::optional<double> speed = number(entry, speedKey);
    values.speechSpeed = speed && std::isfinite(*speed) ? *speed : 1.0;
    values.strongNoiseReduction = translationPreferencesBoolean(entry, noiseReductionKey).value_or(false);

    const std::optional<bool> legacyOriginal = translationPreferencesBoolean(entry, legacyOriginalKey);
    const auto legacyContent = legacyOriginal.value_or(true) ? TranslationDisplaySettings::Content::bilingual
                                                             : TranslationDisplaySettings::Content::translation;
    const std::optional<double> legacySize = number(entry, legacySizeKey);
    const double legacyOverlaySize = legacySize ? TranslationDisplaySettings::clampOverlayFontSize(*legacySize)
                                                : TranslationDisplaySettings::defaultOverlayFontSize;

    const TranslationDisplayPreferences stored = decodeDisplayPreferences(entry.value(displaySettingsKey));
    for (const TranslationMode mode : allTranslationModes) {
        const QString raw = rawValue(mode);
        const auto found = stored.constFind(raw);
        if (found != stored.constEnd()) {
            values.displayPreferences.insert(raw, found->clamped());
            continue;
        }
        TranslationDisplaySettings settings;
        settings.content = legacyContent;
        settings.overlayFontSize = legacyOverlaySize;
        values.displayPreferences.insert(raw, settings);
    }
    return values;
}

QVariantMap TranslationPreferences::entry(const Values& values)
{
    return QVariantMap{
        {sourceKey, values.source},
        {targetKey, values.target},
        {speakKey, values.speak},
        {speedKey, values.speechSpeed},
        {noiseReductionKey, values.strongNoiseReduction},
        {displaySettingsKey, encodeDisplayPreferences(values.displayPreferences)},
    };
}

void TranslationPreferences::save(QSettings& settings, const QUuid& userID, const Values& values)
{
    settings.setValue(key(userID), entry(values));
}

QByteArray TranslationPreferences::encodeDisplayPreferences(const TranslationDisplayPreferences& preferences)
{
    QJsonObject object;
    for (auto it = preferences.constBegin(); it != preferences.constEnd(); ++it) {
        if (!std::isfinite(it->fontSize) || !std::isfinite(it->overlayFontSize)) {
            return {};
        }
        object.insert(it.key(), it->toJson());
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TranslationDisplayPreferences TranslationPreferences::decodeDisplayPreferences(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QByteArray) {
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(stored.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return {};
    }
    const QJsonObject object = document.object();
    TranslationDisplayPreferences decoded;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isObject()) {
            return {};
        }
        const std::optional<TranslationDisplaySettings> settings =
            TranslationDisplaySettings::fromJson(it.value().toObject());
        if (!settings) {
            return {};
        }
        decoded.insert(it.key(), *settings);
    }
    return decoded;
}

TranslationDisplaySettings TranslationPreferences::displaySettings(const TranslationDisplayPreferences& preferences,
                                                                   TranslationMode mode)
{
    return preferences.value(rawValue(mode), TranslationDisplaySettings{});
}
