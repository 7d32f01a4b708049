#pragma once

class QWidget;

// The kit's focus ring on the desktop style's own controls (sliders, check boxes, combo boxes, spin
// boxes) under `root`, now and as they are added: each draws itself as the style says, and the ring
// over it while it holds the keyboard focus, as every kit control does.
namespace StockFocusRing {

void watch(QWidget* root);

} // namespace StockFocusRing
