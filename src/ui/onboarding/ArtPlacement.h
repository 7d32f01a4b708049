#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QTransform>

// Placing the elements of the onboarding's drawings. A drawing has a fixed frame in points; each
// element is centred in it, turned and tilted, then shifted by an offset (x to the right, y down).
// Angles are degrees, positive clockwise on screen.
namespace ArtPlacement {

// The point of an element that a rotation turns it about.
enum class Anchor
{
    centre,
    // The middle of its top edge.
    top,
    // The middle of its bottom edge.
    bottom,
};

// A turn in depth about the horizontal axis through the element's top edge, seen in perspective:
// the farther part of the element shrinks by a share that grows with `perspective`.
struct Tilt
{
    qreal degrees = 0;
    qreal perspective = 0;
};

// Maps an element's own coordinates ((0, 0) to its size) into its frame's, whose origin is the
// frame's centre: turned by `degrees` about `anchor`, then tilted, then moved by `offset`.
QTransform place(QSizeF size, QPointF offset, qreal degrees = 0, Anchor anchor = Anchor::centre, Tilt tilt = {});

// A capsule filling `size` at the origin: a rounded rectangle of radius half its shorter side.
QPainterPath capsule(QSizeF size);
// An ellipse filling `size` at the origin.
QPainterPath ellipse(QSizeF size);
// A rounded rectangle of `radius` filling `size` at the origin.
QPainterPath rounded(QSizeF size, qreal radius);

} // namespace ArtPlacement
