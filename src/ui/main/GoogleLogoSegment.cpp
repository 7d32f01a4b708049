#include "ui/main/GoogleLogoSegment.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The ring around the grid's centre; its outer edge touches all four sides of the grid.
constexpr QPointF centre(12, 12);
constexpr qreal outerRadius = 12;
constexpr qreal innerRadius = 7.2;
// The bar's top and bottom edges, from the centre's column out to the ring.
constexpr qreal barTop = 10;
constexpr qreal barBottom = 14.5;

// Where the pieces meet, in degrees counter-clockwise from three o'clock. The seams are not radial:
// each is drawn from its outer angle to its inner one, as the mark's cuts lean.
constexpr qreal redEnd = 48;
constexpr qreal redYellowOuter = 153;
constexpr qreal redYellowInner = 161;
constexpr qreal yellowGreenOuter = 207;
constexpr qreal yellowGreenInner = 199;
constexpr qreal greenBlueOuter = 311;
constexpr qreal greenBlueInner = 304;

QRectF ring(qreal radius)
{
    return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

qreal degrees(qreal radians)
{
    return radians * 180 / std::numbers::pi;
}

// A band of the ring from `outerFrom` counter-clockwise to `outerTo` on the outside, back from
// `innerFrom` to `innerTo` on the inside. QPainterPath draws each arc as cubic Béziers.
QPainterPath band(qreal outerFrom, qreal outerTo, qreal innerFrom, qreal innerTo)
{
    QPainterPath path;
    path.arcMoveTo(ring(outerRadius), outerFrom);
    path.arcTo(ring(outerRadius), outerFrom, outerTo - outerFrom);
    path.arcTo(ring(innerRadius), innerFrom, innerTo - innerFrom);
    path.closeSubpath();
    return path;
}

// The bar and the arc below it: along the bar's top to the outer edge, down the outside to the
// green seam, back up the inside to the bar's bottom edge, and along it to the centre's column.
QPainterPath barAndArc()
{
    const qreal topAngle = degrees(std::asin((centre.y() - barTop) / outerRadius));
    const qreal bottomAngle = degrees(std::asin((centre.y() - barBottom) / innerRadius));
    QPainterPath path;
    path.moveTo(centre.x(), barTop);
    path.arcTo(ring(outerRadius), topAngle, (greenBlueOuter - 360) - topAngle);
    path.arcTo(ring(innerRadius), greenBlueInner - 360, bottomAngle - (greenBlueInner - 360));
    path.lineTo(centre.x(), barBottom);
    path.closeSubpath();
    return path;
}

} // namespace

QPainterPath GoogleLogoSegment::outline() const
{
    switch (m_kind) {
    case Kind::blue:
        return barAndArc();
    case Kind::green:
        return band(yellowGreenOuter, greenBlueOuter, greenBlueInner, yellowGreenInner);
    case Kind::yellow:
        return band(redYellowOuter, yellowGreenOuter, yellowGreenInner, redYellowInner);
    case Kind::red:
        return band(redEnd, redYellowOuter, redYellowInner, redEnd);
    }
    return {};
}

QPainterPath GoogleLogoSegment::path(const QRectF& rect) const
{
    const qreal scale = std::min(rect.width(), rect.height()) / grid;
    QTransform placement;
    placement.translate(rect.center().x() - grid / 2 * scale, rect.center().y() - grid / 2 * scale);
    placement.scale(scale, scale);
    return placement.map(outline());
}

QColor GoogleLogoSegment::color() const
{
    switch (m_kind) {
    case Kind::blue:
        return QColor(0x42, 0x85, 0xF4);
    case Kind::green:
        return QColor(0x34, 0xA8, 0x53);
    case Kind::yellow:
        return QColor(0xFB, 0xBC, 0x05);
    case Kind::red:
        return QColor(0xEA, 0x43, 0x35);
    }
    return {};
}
