#include "ui/onboarding/TourWelcomeArtwork.h"

#include <QPainter>

#include <cmath>

TourWelcomeArtwork::TourWelcomeArtwork(QWidget* parent) : BridgeWelcomeArtwork(true, parent)
{
    setFixedSize(int(canvas.width()), int(std::ceil(compactHeight * scale)));
}

void TourWelcomeArtwork::paintAt(QPainter& painter, Clock::Duration at)
{
    // Scales about the centre: a point 100 from it is drawn 118 away, and the centre itself stays
    // put.
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    BridgeWelcomeArtwork::paintAt(painter, at);
}
