#pragma once

#include "ui/kit/Palette.h"

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;
class QWidget;

// Shared drawing of the kit's shapes and fonts. Sizes are logical pixels.
namespace KitPainting {

// The system UI font at `pixels` logical pixels and `weight`.
QFont font(qreal pixels, QFont::Weight weight = QFont::Normal);
// Fills a rounded rectangle of `radius` on both axes, antialiased.
void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);
// Strokes the same shape on the inside of its outline: the line runs on the shape inset by half
// its width, so that the whole stroke stays within `rect`.
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, qreal width, const QColor& color);
// Repaints `widget` (and calls its polish, when it has one) whenever the environment changes.
void followEnvironment(QWidget* widget);
// Gives `root` and the stock Qt controls inside it (sliders, check boxes, pop-up menus) the palette's
// colours of the appearance `root` is drawn in, text primary and highlights accent, and keeps them
// in step with the environment. The kit's own controls draw their colours themselves.
void inkStockControls(QWidget* root);

} // namespace KitPainting
