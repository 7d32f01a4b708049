#include "ui/kit/FeatureIcon.h"

#include "ui/kit/KitPainting.h"
#include "ui/kit/Symbols.h"

#include <QPainter>
#include <cmath>

FeatureIcon::FeatureIcon(const QString& symbol, const QColor& tint, qreal size, const QColor& foreground,
                         QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_tint(tint), m_size(size), m_foreground(foreground)
{
    const int edge = int(std::ceil(size));
    setFixedSize(edge, edge);
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void FeatureIcon::setSymbol(const QString& symbol, const QColor& tint)
{
    if (symbol != m_symbol || tint != m_tint) {
        m_symbol = symbol;
        m_tint = tint;
        update();
    }
}

void FeatureIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF tile(0, 0, m_size, m_size);
    KitPainting::fillRounded(painter, tile, cornerRadius(), m_tint);
    Symbols::paint(painter, tile, m_symbol, symbolSize(), m_foreground);
}
