/*
 * Draws the bundled SVG logo, cut to rounded corners, in a widget of fixed square size.
 */
#include "ui/main/QuibrelLogoView.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

QuibrelLogoView::QuibrelLogoView(int size, qreal radius, QWidget* parent) : QWidget(parent), m_radius(radius)
{
    setObjectName(QStringLiteral("quibrelLogo"));
    setFixedSize(size, size);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void QuibrelLogoView::paintEvent(QPaintEvent*)
{
    // Static, so the SVG is loaded at the first paint and then shared by later paints of each logo
    // view.
    static QSvgRenderer logo(QStringLiteral(":/QuibrelLogo.svg"));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(clip);
    logo.render(&painter, QRectF(rect()));
}
