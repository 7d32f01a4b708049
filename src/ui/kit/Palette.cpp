/*
 * Turns a named colour and an appearance into a QColor, with no stored state, so a result depends
 * on the arguments alone. Most requests end in color(), which picks one of two packed values or,
 * for faint fills and strokes, a translucent black or white from primary(). The tints for modes
 * and tour kinds map their argument to an entry or a fixed colour first.
 */
#include "ui/kit/Palette.h"

#include "core/TranslationMode.h"

namespace Palette {
namespace {

QColor rgb(quint32 value)
{
    // Red sits in the top byte of the three: 0xFF9500 gives 255, 149, 0. The result is opaque.
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

// The standard colours, light and dark.
constexpr quint32 redLight = 0xFF3B30;
constexpr quint32 redDark = 0xFF453A;
constexpr quint32 orangeLight = 0xFF9500;
constexpr quint32 orangeDark = 0xFF9F0A;
constexpr quint32 greenLight = 0x34C759;
constexpr quint32 greenDark = 0x30D158;

// Only dark draws the dark value: light and any appearance that is neither draw the light one.
QColor pick(Appearance appearance, quint32 light, quint32 dark)
{
    return rgb(appearance == Appearance::dark ? dark : light);
}

} // namespace

QColor primary(Appearance appearance, qreal opacity)
{
    QColor color = appearance == Appearance::dark ? QColor(Qt::white) : QColor(Qt::black);
    color.setAlphaF(float(opacity));
    return color;
}

QColor secondary(Appearance appearance)
{
    // Alpha out of 255: about 0.55 of white on dark, about 0.5 of black otherwise.
    return appearance == Appearance::dark ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128);
}

QColor destructive(Appearance appearance)
{
    return color(Entry::red, appearance);
}

QColor modeTint(TranslationMode mode, Appearance appearance)
{
    switch (mode) {
    case TranslationMode::microphone:
        return color(Entry::red, appearance);
    case TranslationMode::conversation:
        return rgb(greenLight);
    case TranslationMode::systemAudio:
        return color(Entry::accent, appearance);
    case TranslationMode::media:
        return rgb(orangeLight);
    }
    // Reached only by a value outside the listed modes. Without a default label, compilers can
    // warn when a new mode has no case.
    return color(Entry::accent, appearance);
}

QColor color(Entry entry, Appearance appearance)
{
    switch (entry) {
    case Entry::accent:
    case Entry::actionTint:
        return pick(appearance, 0x007AFF, 0x0A84FF);
    case Entry::surface:
        return pick(appearance, 0xFFFFFF, 0x1E1E1E);
    case Entry::pageBackground:
        return pick(appearance, 0xF8F8F8, 0x121212);
    case Entry::fieldFill:
        // Translucent, so the fill tints whatever lies beneath it; code that needs an opaque
        // background cannot use this entry alone.
        return primary(appearance, 0.045);
    case Entry::hairline:
        return primary(appearance, 0.075);
    case Entry::journeyBackground:
        return pick(appearance, 0xF9FAFC, 0x0E1117);
    case Entry::journeySurface:
        return pick(appearance, 0xFFFFFF, 0x181C26);
    case Entry::journeyInk:
        return pick(appearance, 0x121F33, 0xFFFFFF);
    case Entry::tourPurple:
        return pick(appearance, 0x6E4FA6, 0xB49BE7);
    case Entry::tourTeal:
        return pick(appearance, 0x197566, 0x6ABFAC);
    case Entry::red:
        return pick(appearance, redLight, redDark);
    case Entry::orange:
        return pick(appearance, orangeLight, orangeDark);
    case Entry::green:
        return pick(appearance, greenLight, greenDark);
    }
    return pick(appearance, 0x007AFF, 0x0A84FF);
}

QColor tourHighlight(int kind, Appearance appearance)
{
    switch (kind) {
    case 1:
        return color(Entry::tourPurple, appearance);
    case 2:
        return color(Entry::tourTeal, appearance);
    default:
        return color(Entry::accent, appearance);
    }
}

} // namespace Palette
