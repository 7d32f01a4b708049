/*
 * Shows a symbol either as a passive view or as a clickable button, both handing the drawing to
 * Symbols::paint(). Colours are looked up during painting and not stored beforehand, so a repaint
 * picks up the current appearance. The size given is the symbol's, while the frame fixes the
 * widget's own size.
 */
#include "ui/kit/SymbolView.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Symbols.h"

#include <QPainter>

QColor inkColor(KitLabel::Ink ink, Appearance appearance)
{
    switch (ink) {
    case KitLabel::Ink::accent:
        return Palette::accent(appearance);
    case KitLabel::Ink::secondary:
        return Palette::secondary(appearance);
    case KitLabel::Ink::journey:
        return Palette::color(Palette::Entry::journeyInk, appearance);
    // Leaves the switch for the shared return below, which also catches a value outside the
    // enumerators.
    case KitLabel::Ink::primary:
        break;
    }
    return Palette::primary(appearance);
}

SymbolView::SymbolView(const QString& symbol, qreal size, QSize frame, KitLabel::Ink ink, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_size(size), m_ink(ink)
{
    setFixedSize(frame);
    KitPainting::followEnvironment(this);
}

// A valid colour overrides the ink. Passing an invalid QColor goes back to the ink, since
// paintEvent() tests isValid().
void SymbolView::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor color = m_color.isValid() ? m_color : inkColor(m_ink, appearanceOf(this));
    Symbols::paint(painter, QRectF(rect()), m_symbol, m_size, color);
}

SymbolButton::SymbolButton(const QString& symbol, qreal size, QSize frame, const QString& accessibleName,
                           QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_size(size), m_frame(frame)
{
    setFixedSize(frame);
    setAccessibleName(accessibleName);
    setCursor(Qt::ArrowCursor);
    KitPainting::followEnvironment(this);
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The opacity stays set on the painter, so the focus ring below is dimmed along with the
    // symbol while the button is held down.
    painter.setOpacity(isDown() ? Palette::pressedOpacity : 1.0);
    Symbols::paint(painter, QRectF(rect()), m_symbol, m_size, Palette::secondary(appearanceOf(this)));
    KitPainting::focusRing(painter, this, 4);
}
