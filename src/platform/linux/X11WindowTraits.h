#pragma once

#include <QWindow>

#include <optional>

// Window-manager hints Qt has no call for, on X11 (nothing elsewhere).
namespace X11WindowTraits {

// Shows `window` on every virtual desktop: the EWMH "all desktops" number and the sticky state, set
// on the window before it is mapped and asked of the window manager once it is.
void makeSticky(QWindow* window);

// The desktop number the window manager keeps for `window` (0xFFFFFFFF: all), if any.
std::optional<quint32> desktopOf(QWindow* window);

// Whether a compositing manager runs on the display (it owns the _NET_WM_CM_S selection of the
// screen): only then do the transparent parts of a window show what lies beneath.
bool compositing();

} // namespace X11WindowTraits
