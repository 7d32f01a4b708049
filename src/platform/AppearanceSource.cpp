/*
 * Passes every setter through one helper, which stores a differing value and then announces it.
 */
#include "platform/AppearanceSource.h"

namespace {

template <typename T>
void assign(FixedAppearanceSource& source, T& field, T value)
{
    // Setting the current value again emits nothing, so listeners do no needless work.
    if (field == value) {
        return;
    }
    // Stored before the signal, so a directly connected slot reading the getters sees the new
    // value.
    field = value;
    emit source.changed();
}

} // namespace

void FixedAppearanceSource::setColorScheme(ColorScheme scheme)
{
    assign(*this, m_colorScheme, scheme);
}

void FixedAppearanceSource::setReduceMotion(bool on)
{
    assign(*this, m_reduceMotion, on);
}

void FixedAppearanceSource::setReduceTransparency(bool on)
{
    assign(*this, m_reduceTransparency, on);
}

void FixedAppearanceSource::setIncreasedContrast(bool on)
{
    assign(*this, m_increasedContrast, on);
}

void FixedAppearanceSource::setPrefersGlass(bool on)
{
    assign(*this, m_prefersGlass, on);
}
