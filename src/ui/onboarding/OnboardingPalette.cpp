/*
 * Supplies one fixed accent and otherwise only forwards to the kit's palette, which picks the
 * shade for the appearance at each call.
 */
#include "ui/onboarding/OnboardingPalette.h"

namespace OnboardingPalette {

QColor blue()
{
    return QColor::fromRgbF(0.06f, 0.40f, 0.94f);
}

QColor background(Appearance appearance)
{
    return Palette::color(Palette::Entry::journeyBackground, appearance);
}

QColor surface(Appearance appearance)
{
    return Palette::color(Palette::Entry::journeySurface, appearance);
}

QColor ink(Appearance appearance)
{
    return Palette::color(Palette::Entry::journeyInk, appearance);
}

} // namespace OnboardingPalette
