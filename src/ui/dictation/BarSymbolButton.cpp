#include "ui/dictation/BarSymbolButton.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Symbols.h"

#include <QPainter>
#include <QTextDocument>

BarSymbolButton::BarSymbolButton(const QString& symbol, const QString& title, Look look, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_look(look)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    setToolTip(Qt::convertFromPlainText(title));
    setAccessibleName(title);
    KitPainting::followEnvironment(this);
}

QSize BarSymbolButton::sizeHint() const
{
    return m_look == Look::bare ? bareFrame : QSize(circleSide, circleSide);
}

QColor BarSymbolButton::circleColor() const
{
    switch (m_look) {
    case Look::prominentCircle:
        return Palette::accent(appearanceOf(this));
    case Look::circle:
        return QColor(255, 255, 255, qRound(0.09 * 255));
    case Look::bare:
        break;
    }
    return {};
}

void BarSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? Palette::pressedOpacity : 1.0);
    const QRectF box(rect());
    if (const QColor fill = circleColor(); fill.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(box);
    }
    const QColor ink =
        m_look == Look::bare ? QColor(255, 255, 255, qRound(0.8 * 255)) : QColor(255, 255, 255, qRound(0.94 * 255));
    Symbols::paint(painter, box, m_symbol, symbolPixels, ink);
}
