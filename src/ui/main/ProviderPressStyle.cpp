/*
 * Turns press progress into opacity and scale by linear interpolation: half pressed gives 0.96 and
 * 0.99.
 */
#include "ui/main/ProviderPressStyle.h"

qreal ProviderPressStyle::opacity(bool enabled, qreal pressed) const
{
    if (!enabled && !m_busy) {
        return disabledOpacity;
    }
    return 1.0 - (1.0 - pressedOpacity) * pressed;
}

qreal ProviderPressStyle::scale(bool reduceMotion, qreal pressed) const
{
    if (reduceMotion) {
        return 1.0;
    }
    return 1.0 - (1.0 - pressedScale) * pressed;
}
