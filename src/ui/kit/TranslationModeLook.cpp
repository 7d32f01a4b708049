/*
 * Builds a mode's look from the mode's own title, a symbol chosen here and the palette's tint for
 * the appearance.
 */
#include "ui/kit/TranslationModeLook.h"

#include "ui/kit/Symbols.h"

namespace {

QString modeSymbol(TranslationMode mode)
{
    switch (mode) {
    case TranslationMode::microphone:
        return "mic.fill"_symbol;
    case TranslationMode::conversation:
        return "bubble.left.and.bubble.right.fill"_symbol;
    case TranslationMode::systemAudio:
        return "play.tv.fill"_symbol;
    case TranslationMode::media:
        return "film.fill"_symbol;
    }
    return {};
}

} // namespace

TranslationModeLook TranslationModeLook::of(TranslationMode mode, Appearance appearance)
{
    // The :: is needed, as plain title would name the struct's own field. The values follow the
    // order of the fields.
    return {::title(mode), modeSymbol(mode), Palette::modeTint(mode, appearance)};
}
