#pragma once

#include <QColor>

enum class TranslationMode;

// The appearance a colour is drawn in. unknown stands for an appearance that is neither light nor
// dark; it draws the light values.
enum class Appearance
{
    unknown,
    light,
    dark,
};

// The named colours every screen takes its accents, surfaces and strokes from, each with a light
// and a dark value. Colours are resolved for an appearance when they are drawn, so widgets follow
// appearance changes without being rebuilt.
namespace Palette {

enum class Entry
{
    accent,
    actionTint,
    surface,
    pageBackground,
    fieldFill,
    hairline,
    journeyBackground,
    journeySurface,
    journeyInk,
    tourPurple,
    tourTeal,
    // The desktop's standard colours (blue is the accent).
    red,
    orange,
    green,
};

QColor color(Entry entry, Appearance appearance);

// The colour with its alpha set to alpha.
inline QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The colour with its alpha scaled by opacity.
inline QColor faded(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

inline QColor accent(Appearance a)
{
    return color(Entry::accent, a);
}
inline QColor actionTint(Appearance a)
{
    return color(Entry::actionTint, a);
}
inline QColor surface(Appearance a)
{
    return color(Entry::surface, a);
}
inline QColor pageBackground(Appearance a)
{
    return color(Entry::pageBackground, a);
}
inline QColor fieldFill(Appearance a)
{
    return color(Entry::fieldFill, a);
}
inline QColor hairline(Appearance a)
{
    return color(Entry::hairline, a);
}

// The primary foreground (text) colour, at the given opacity.
QColor primary(Appearance appearance, qreal opacity = 1.0);
// The secondary foreground colour of captions and symbols.
QColor secondary(Appearance appearance);
// The colour of destructive actions: the standard red.
QColor destructive(Appearance appearance);
inline QColor red(Appearance a)
{
    return color(Entry::red, a);
}
inline QColor orange(Appearance a)
{
    return color(Entry::orange, a);
}
inline QColor green(Appearance a)
{
    return color(Entry::green, a);
}
// The tint of a translation mode's tile: the standard red (microphone) and blue (application
// audio) follow the appearance; conversation and media keep the light green and orange in both.
QColor modeTint(TranslationMode mode, Appearance appearance);

// A plain control is drawn dimmed while pressed and more so while disabled; a disabled control is
// never drawn as pressed.
inline constexpr qreal pressedOpacity = 0.6;
inline constexpr qreal disabledOpacity = 0.35;
constexpr qreal controlOpacity(bool enabled, bool pressed)
{
    return !enabled ? disabledOpacity : pressed ? pressedOpacity : 1.0;
}
// The product tour's highlight for a kind 0 to 2: accent, tourPurple, tourTeal (others: accent).
QColor tourHighlight(int kind, Appearance appearance);

} // namespace Palette
