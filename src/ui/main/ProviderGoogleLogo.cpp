/*
 * Fills the mark piece by piece with a painter it is given, so this widget and
 * ProviderSignInButton share one drawing routine.
 */
#include "ui/main/ProviderGoogleLogo.h"

#include "ui/main/GoogleLogoSegment.h"

#include <QPainter>

#include <array>

ProviderGoogleLogo::ProviderGoogleLogo(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ProviderGoogleLogo::paint(QPainter& painter, const QRectF& box)
{
    using Kind = GoogleLogoSegment::Kind;
    static constexpr std::array order{Kind::blue, Kind::green, Kind::yellow, Kind::red};
    // The painter is the caller's and may go on drawing, so its pen and hints are restored at the
    // end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Kind kind : order) {
        const GoogleLogoSegment segment(kind);
        QPainterPath shape = segment.path(box);
        shape.setFillRule(Qt::WindingFill);
        painter.fillPath(shape, segment.color());
    }
    painter.restore();
}

void ProviderGoogleLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()));
}
