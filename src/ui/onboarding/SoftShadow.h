#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;

// A blurred silhouette of a shape, drawn as a shadow. The blurred image is made once and kept for
// as long as the shape's size, the blur and the colour stay the same, so that repainting a frame
// costs one image draw.
class SoftShadow
{
public:
    // Draws `shape` (in the painter's coordinates) filled with `color` and blurred with `blurRadius`
    // (a Gaussian of standard deviation blurRadius / 2), shifted by `offset`.
    void paint(QPainter& painter, const QPainterPath& shape, qreal blurRadius, const QColor& color,
               QPointF offset = {});

private:
    QImage m_image;
    QSizeF m_size;
    qreal m_radius = -1;
    qreal m_scale = 0;
    QRgb m_color = 0;
    // Where the image's top-left corner lies relative to the shape's bounding box.
    QPointF m_origin;
};
