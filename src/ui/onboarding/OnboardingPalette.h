#pragma once

#include "ui/kit/Palette.h"

#include <QColor>

// The colours of the onboarding screens (the product tour, its demo panes and artwork, and the
// voice-input guide), so that both flows look alike.
namespace OnboardingPalette {

// The accent: sRGB (0.06, 0.40, 0.94), #0F66F0, the same in both appearances.
QColor blue();
// The page background, surface and ink: the kit's journey entries.
QColor background(Appearance appearance);
QColor surface(Appearance appearance);
QColor ink(Appearance appearance);

} // namespace OnboardingPalette
