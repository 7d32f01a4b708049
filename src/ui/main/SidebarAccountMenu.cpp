/*
 * Paints a tool button entirely by itself as a row of symbol and title, so the style's frame, icon
 * and menu arrow do not appear. The owner supplies the menu. sizeHint() and paintEvent() place
 * things by the same constants and have to be changed together.
 */
#include "ui/main/SidebarAccountMenu.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

SidebarAccountMenu::SidebarAccountMenu(QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("sidebar-account-menu"));
    setText(tr("Account"));
    setAccessibleName(text());
    setPopupMode(QToolButton::InstantPopup);
    // Makes the button repaint on enter and leave, which the underMouse() tint in paintEvent()
    // depends on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(KitPainting::font(titlePixels, QFont::Medium));
    KitPainting::followEnvironment(this);
}

QSize SidebarAccountMenu::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The title's width is rounded up so that its end is not cut: 53.2 gives 20 + 20 + 10 + 54 =
    // 104.
    const int width = 2 * padding + int(symbolPixels) + spacing + int(std::ceil(metrics.horizontalAdvance(text())));
    return {width, minimumRowHeight};
}

QSize SidebarAccountMenu::minimumSizeHint() const
{
    return sizeHint();
}

void SidebarAccountMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    if (isDown() || underMouse()) {
        KitPainting::fillRounded(painter, QRectF(rect()), 8, Palette::primary(appearance, isDown() ? 0.09 : 0.045));
    }
    const QColor ink = Palette::primary(appearance);
    const QRectF box(rect());
    Symbols::paint(painter, QRectF(padding, 0, symbolPixels, box.height()), "person.crop.circle"_symbol, symbolPixels,
                   ink);
    painter.setFont(font());
    painter.setPen(ink);
    const qreal x = padding + symbolPixels + spacing;
    // In a row 180 wide the title starts at 40 and gets 130; the max keeps a very narrow row from
    // giving a negative width.
    painter.drawText(QRectF(x, 0, std::max<qreal>(0, box.width() - x - padding), box.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    KitPainting::focusRing(painter, this, 8);
}
