#include "ui/dictation/DisclosureButton.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Symbols.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

DisclosureButton::DisclosureButton(const QString& text, qreal pixels, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    setFont(KitPainting::font(pixels, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    KitPainting::followEnvironment(this);
}

QSize DisclosureButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int title = int(std::ceil(metrics.horizontalAdvance(text())));
    return {chevronBox + spacing + title, std::max(chevronBox, int(std::ceil(metrics.height())) + 4)};
}

QSize DisclosureButton::minimumSizeHint() const
{
    return {chevronBox + spacing, sizeHint().height()};
}

void DisclosureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? Palette::pressedOpacity : 1.0);
    const Appearance a = appearanceOf(this);
    const QRectF chevron(0, (height() - chevronBox) / 2.0, chevronBox, chevronBox);
    Symbols::paint(painter, chevron, isChecked() ? "chevron.down"_symbol : "chevron.right"_symbol, chevronPixels,
                   Palette::secondary(a));
    const QRectF title(chevronBox + spacing, 0, std::max(0, width() - chevronBox - spacing), height());
    painter.setFont(font());
    painter.setPen(Palette::primary(a));
    const QString shown = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, title.width());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    KitPainting::focusRing(painter, this, 4);
}
