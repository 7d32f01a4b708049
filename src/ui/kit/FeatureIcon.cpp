/*
 * Paints a symbol on a rounded, tinted tile. The tint is either a fixed colour or a function of
 * the appearance, and tint() picks between them at paint time, the function winning when there is
 * one.
 */
#include "ui/kit/FeatureIcon.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Symbols.h"

#include <QPainter>
#include <cmath>

FeatureIcon::FeatureIcon(const QString& symbol, const QColor& tint, qreal size, const QColor& foreground,
                         QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_tint(tint), m_size(size), m_foreground(foreground)
{
    // Rounded up so that a fractional tile is not cut off: a size of 37.5 gets a 38 px widget,
    // while the tile is still painted at 37.5.
    const int edge = int(std::ceil(size));
    setFixedSize(edge, edge);
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

FeatureIcon::FeatureIcon(const QString& symbol, TintOf tint, qreal size, const QColor& foreground, QWidget* parent)
    : FeatureIcon(symbol, QColor(), size, foreground, parent)
{
    // The delegated constructor stored an invalid colour as the tint, which stays unused as long
    // as this function is set.
    m_tintOf = tint;
    KitPainting::followEnvironment(this);
}

QColor FeatureIcon::tint() const
{
    return m_tintOf ? m_tintOf(appearanceOf(this)) : m_tint;
}

void FeatureIcon::setSymbol(const QString& symbol, const QColor& tint)
{
    // A tint function counts as a change even if symbol and colour are equal, because the fixed
    // colour has to replace it.
    if (symbol != m_symbol || tint != m_tint || m_tintOf) {
        m_symbol = symbol;
        m_tint = tint;
        m_tintOf = nullptr;
        update();
    }
}

void FeatureIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF tile(0, 0, m_size, m_size);
    KitPainting::fillRounded(painter, tile, cornerRadius(), tint());
    Symbols::paint(painter, tile, m_symbol, symbolSize(), m_foreground);
}
