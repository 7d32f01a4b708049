#include "translation/TranslationFeature.h"

#include "core/TranslationTexts.h"

QString title(TranslationFeature feature)
{
    switch (feature) {
    case TranslationFeature::live:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Real-time translation"));
    case TranslationFeature::crossApp:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Cross-App Translation"));
    case TranslationFeature::localVideo:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Local video translation"));
    }
    Q_UNREACHABLE();
    return {};
}

QList<TranslationMode> modes(TranslationFeature feature)
{
    switch (feature) {
    case TranslationFeature::live:
        return {TranslationMode::microphone, TranslationMode::conversation};
    case TranslationFeature::crossApp:
        return {TranslationMode::systemAudio};
    case TranslationFeature::localVideo:
        return {TranslationMode::media};
    }
    Q_UNREACHABLE();
    return {};
}
