/*
 * Draws a blurred, coloured silhouette of a path and caches the finished image. On a cache miss,
 * paint has blurredMask rasterise the shape into an alpha mask and blur it in two one-dimensional
 * passes, then colours the mask into a premultiplied image. Later calls with the same size, blur,
 * colour and scale only draw that image. Mask sizes are in device pixels, while the stored origin
 * is in the painter's units.
 */
#include "ui/onboarding/SoftShadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One pass of a separable Gaussian over the alpha of `from`, written transposed into `to`, so that
// two passes blur both axes.
void blurPassTransposed(const QImage& from, QImage& to, const std::vector<float>& kernel)
{
    // The kernel has 2 × radius + 1 weights, so its middle one, at index radius, belongs to the
    // pixel itself.
    const int radius = int(kernel.size() / 2);
    const int width = from.width();
    const int height = from.height();
    for (int y = 0; y < height; ++y) {
        const uchar* row = from.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            // The window is cut off at the row's ends, so pixels beyond the image count as
            // transparent.
            const int first = std::max(0, x - radius);
            const int last = std::min(width - 1, x + radius);
            for (int i = first; i <= last; ++i) {
                sum += kernel[std::size_t(i - x + radius)] * float(row[i]);
            }
            // Source pixel (x, y) goes to row x, column y, so `to` must have the width and height
            // of `from` swapped. Clamping absorbs any rounding excess.
            to.scanLine(x)[y] = uchar(std::clamp(std::lround(sum), 0L, 255L));
        }
    }
}

QImage blurredMask(const QPainterPath& shape, qreal sigma, qreal scale, QPointF& origin)
{
    // Three standard deviations hold nearly all of a Gaussian's weight. With sigma 6 at scale 2
    // the radius is 36 pixels, so a 100 × 50 shape needs a 272 × 172 mask, and its origin is (-18,
    // -18).
    const int radius = int(std::ceil(3 * sigma * scale));
    const QRectF bounds = shape.boundingRect();
    const QSize size(int(std::ceil(bounds.width() * scale)) + 2 * radius,
                     int(std::ceil(bounds.height() * scale)) + 2 * radius);
    origin = QPointF(-radius / scale, -radius / scale);

    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        // Points pass through these calls from last to first: the shape's corner goes to zero, the
        // shape is scaled to pixels, and then the blur margin is added in unscaled pixels.
        painter.translate(radius, radius);
        painter.scale(scale, scale);
        painter.translate(-bounds.topLeft());
        painter.fillPath(shape, Qt::black);
    }
    // Without blur the kernel below would divide by zero, and the sharp mask is already the
    // result.
    if (radius == 0) {
        return mask;
    }
    std::vector<float> kernel(std::size_t(2 * radius + 1));
    const double s = sigma * scale;
    double total = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[std::size_t(i + radius)] = float(std::exp(-(i * i) / (2 * s * s)));
        total += kernel[std::size_t(i + radius)];
    }
    // Weights that add up to 1 keep the inside of a large shape at full opacity.
    for (float& weight : kernel) {
        weight = float(weight / total);
    }
    QImage transposed(size.height(), size.width(), QImage::Format_Alpha8);
    blurPassTransposed(mask, transposed, kernel);
    // The second pass blurs the other axis and turns the image upright again, so the mask can be
    // reused as its target.
    blurPassTransposed(transposed, mask, kernel);
    return mask;
}

} // namespace

void SoftShadow::paint(QPainter& painter, const QPainterPath& shape, qreal blurRadius, const QColor& color,
                       QPointF offset)
{
    const QRectF bounds = shape.boundingRect();
    if (bounds.isEmpty() || color.alpha() == 0) {
        return;
    }
    // Sharp on screens that scale, and when the painter itself draws at a scale.
    const qreal scale = painter.device()->devicePixelRatioF() *
                        std::max(1.0, std::sqrt(std::abs(painter.worldTransform().determinant())));
    // The shape's position is not part of the key, so a shape that only moves reuses its image. A
    // change of screen or painter scale makes a new one.
    if (m_image.isNull() || m_size != bounds.size() || m_radius != blurRadius || m_scale != scale ||
        m_color != color.rgba()) {
        const QImage mask = blurredMask(shape, blurRadius / 2, scale, m_origin);
        m_image = QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < mask.height(); ++y) {
            const uchar* alpha = mask.constScanLine(y);
            auto* out = reinterpret_cast<QRgb*>(m_image.scanLine(y));
            for (int x = 0; x < mask.width(); ++x) {
                // The mask scales the colour's own alpha: a mask value of 128 with alpha 51 gives
                // 25. The image format requires premultiplied channels.
                out[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), alpha[x] * color.alpha() / 255));
            }
        }
        // Lets the image be drawn in the painter's units: 272 pixels at scale 2 cover 136 units,
        // the shape's 100 plus 18 on each side.
        m_image.setDevicePixelRatio(scale);
        m_size = bounds.size();
        m_radius = blurRadius;
        m_scale = scale;
        m_color = color.rgba();
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(bounds.topLeft() + m_origin + offset, m_image);
    painter.restore();
}
