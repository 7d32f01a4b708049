#include "ui/kit/KitPainting.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/StockFocusRing.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

namespace KitPainting {

QFont font(qreal pixels, QFont::Weight weight)
{
    QFont result = QApplication::font();
    result.setPixelSize(std::max(1, qRound(pixels)));
    result.setWeight(weight);
    return result;
}

void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, qreal width, const QColor& color)
{
    const qreal half = width / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half),
                            std::max(0.0, radius - half));
    painter.restore();
}

void focusRing(QPainter& painter, const QWidget* widget, const QRectF& rect, qreal radius)
{
    if (!KitEnvironment::current().showsFocusRing(widget)) {
        return;
    }
    focusRing(painter, rect, radius, appearanceOf(widget));
}

void focusRing(QPainter& painter, const QRectF& rect, qreal radius, Appearance appearance)
{
    painter.save();
    painter.setOpacity(1.0);
    strokeInside(painter, rect, radius, focusRingWidth, Palette::accent(appearance));
    // A hairline of the page's colour inside the accent keeps the ring apart from an accent fill.
    const QRectF inner = rect.adjusted(focusRingWidth, focusRingWidth, -focusRingWidth, -focusRingWidth);
    if (inner.width() > 2 && inner.height() > 2) {
        strokeInside(painter, inner, std::max(0.0, radius - focusRingWidth), 1.0, Palette::pageBackground(appearance));
    }
    painter.restore();
}

void focusRing(QPainter& painter, const QWidget* widget, qreal radius)
{
    focusRing(painter, widget, QRectF(widget->rect()), radius);
}

void followEnvironment(QWidget* widget)
{
    QObject::connect(&KitEnvironment::current(), &KitEnvironment::changed, widget, [widget] {
        // Labels and inputs take their colours from the palette: send them a change event so they
        // re-read the appearance, then repaint.
        QEvent change(QEvent::StyleChange);
        QApplication::sendEvent(widget, &change);
        widget->update();
    });
}

void inkStockControls(QWidget* root)
{
    const auto ink = [root] {
        const Appearance a = appearanceOf(root);
        QPalette inked = root->palette();
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            inked.setColor(role, Palette::primary(a));
        }
        inked.setColor(QPalette::PlaceholderText, Palette::secondary(a));
        inked.setColor(QPalette::Window, Palette::surface(a));
        inked.setColor(QPalette::Base, Palette::fieldFill(a));
        inked.setColor(QPalette::AlternateBase, Palette::fieldFill(a));
        inked.setColor(QPalette::Button, Palette::surface(a));
        inked.setColor(QPalette::Light, Palette::surface(a));
        inked.setColor(QPalette::Midlight, Palette::surface(a));
        inked.setColor(QPalette::Mid, Palette::hairline(a));
        inked.setColor(QPalette::Dark, Palette::hairline(a));
        inked.setColor(QPalette::Shadow, Palette::hairline(a));
        inked.setColor(QPalette::Highlight, Palette::accent(a));
        inked.setColor(QPalette::HighlightedText, Qt::white);
        // A locked control reads as one.
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            inked.setColor(QPalette::Disabled, role, Palette::primary(a, 0.3));
        }
        inked.setColor(QPalette::Disabled, QPalette::Highlight, Palette::primary(a, 0.25));
        root->setPalette(inked);
    };
    ink();
    QObject::connect(&KitEnvironment::current(), &KitEnvironment::changed, root, ink);
    StockFocusRing::watch(root);
}

} // namespace KitPainting
