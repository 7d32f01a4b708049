#pragma once

#include "ui/kit/Palette.h"

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;
class QWidget;

// Shared drawing of the kit's shapes and fonts. Sizes are logical pixels.
namespace KitPainting {

// The width of the focus ring every control that takes the keyboard focus draws.
inline constexpr qreal focusRingWidth = 2.0;

// The system UI font at `pixels` logical pixels and `weight`.
QFont font(qreal pixels, QFont::Weight weight = QFont::Normal);
// Fills a rounded rectangle of `radius` on both axes, antialiased.
void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);
// Strokes the same shape on the inside of its outline: the line runs on the shape inset by half
// its width, so that the whole stroke stays within `rect`.
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, qreal width, const QColor& color);
// The kit's one focus ring: while `widget` holds the keyboard focus that the keyboard gave it (see
// KitEnvironment::showsFocusRing), a 2 px accent line inside `rect`
// following its corners of `radius`, lined inside by a 1 px line of the page's colour so that it reads
// on an accent fill too, at full opacity whatever the control's own fade.
void focusRing(QPainter& painter, const QWidget* widget, const QRectF& rect, qreal radius);
// The ring itself, for a part of a control that holds the focus (a list's current row).
void focusRing(QPainter& painter, const QRectF& rect, qreal radius, Appearance appearance);
// The same ring around the whole of `widget`, for a control drawn as a capsule or a rounded tile.
void focusRing(QPainter& painter, const QWidget* widget, qreal radius);
// Repaints `widget` (and calls its polish, when it has one) whenever the environment changes.
void followEnvironment(QWidget* widget);
// Gives `root` and the stock Qt controls inside it (sliders, check boxes, pop-up menus) the palette's
// colours of the appearance `root` is drawn in, text primary and highlights accent, and keeps them
// in step with the environment, and draws the kit's focus ring over those that hold the focus, now and
// as they are added. The kit's own controls draw their colours and ring themselves.
void inkStockControls(QWidget* root);

} // namespace KitPainting
