#pragma once

#include "core/Clock.h"

#include <QtGlobal>

// How a provider sign-in button answers a press: dimmed to 0.92 and shrunk to 98 % about its centre,
// easing out over 0.12 s; drawn at half strength while disabled, except when busy, so that the button
// whose sign-in runs keeps full strength inside a disabled group. Under reduce motion the press dims
// at once and never shrinks.
class ProviderPressStyle
{
public:
    static constexpr qreal disabledOpacity = 0.5;
    static constexpr qreal pressedOpacity = 0.92;
    static constexpr qreal pressedScale = 0.98;
    static constexpr Clock::Duration pressDuration = std::chrono::milliseconds(120);

    explicit ProviderPressStyle(bool busy) : m_busy(busy) {}

    // `pressed` runs from 0 at rest to 1 pressed, as the press animates.
    qreal opacity(bool enabled, qreal pressed) const;
    qreal scale(bool reduceMotion, qreal pressed) const;

private:
    bool m_busy;
};
