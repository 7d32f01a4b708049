#pragma once

#include "core/TranslationMode.h"

#include <QList>
#include <QString>

#include <array>

// The translation page a translation screen is built for.
enum class TranslationFeature
{
    live,
    crossApp,
    localVideo,
};

inline constexpr std::array<TranslationFeature, 3> allTranslationFeatures{
    TranslationFeature::live, TranslationFeature::crossApp, TranslationFeature::localVideo};

// The page's name for people, in the current locale's language.
QString title(TranslationFeature feature);

// The modes the page offers, in the order it offers them: the live page both microphone modes, the
// other pages their one mode.
QList<TranslationMode> modes(TranslationFeature feature);
