/*
 * Paints one sidebar entry by hand from its highlighted, live and hovered flags and the button's
 * own pressed state. Setters and hover handlers change a flag and ask for a repaint; nothing is
 * drawn outside the paint event. The size hint and the painting each add up the same constants, so
 * a change to the layout of one has to be made in the other.
 */
#include "ui/main/SidebarRow.h"

#include "dictation/SidebarPages.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"
#include "ui/kit/ReturnKeyClick.h"
#include "ui/main/SidebarIcon.h"

#include <QFontMetricsF>
#include <QPainter>

SidebarRow::SidebarRow(AppModel::Page page, QWidget* parent) : QAbstractButton(parent), m_page(page)
{
    ReturnKeyClick::install(this);
    setObjectName(QStringLiteral("nav-") + SidebarPages::rawValue(page));
    setText(SidebarPages::title(page));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setFont(KitPainting::font(titlePixels, QFont::Normal));
    KitPainting::followEnvironment(this);
    updateAccessibleText();
}

void SidebarRow::setHighlighted(bool highlighted)
{
    // Calls that change nothing stop here, so the column can set every row after each change
    // without needless font changes and repaints.
    if (m_highlighted == highlighted) {
        return;
    }
    m_highlighted = highlighted;
    setFont(KitPainting::font(titlePixels, highlighted ? QFont::Medium : QFont::Normal));
    update();
}

void SidebarRow::setLiveIndicator(bool live)
{
    if (m_live == live) {
        return;
    }
    m_live = live;
    updateAccessibleText();
    update();
}

void SidebarRow::updateAccessibleText()
{
    setAccessibleName(text());
    setAccessibleDescription(m_live ? tr("Translating") : QString());
}

QSize SidebarRow::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // With a font no taller than the icon's 28 pixels, the row is 28 + 2 * 5 = 38 high; a taller
    // font makes it grow.
    const int height = int(std::ceil(std::max<qreal>(SidebarIcon::frame, metrics.height()))) + 2 * verticalPadding;
    // Room for the dot is counted even while it is not shown, so the hint does not jump when a
    // translation starts or ends. The width is 74 plus that of the title.
    const int width = 2 * horizontalInset + int(SidebarIcon::frame) + spacing +
                      int(std::ceil(metrics.horizontalAdvance(text()))) + spacing + int(dotSize);
    return {width, height};
}

QSize SidebarRow::minimumSizeHint() const
{
    // A zero width lets a layout make the row narrower than its title, which painting then elides.
    return {0, sizeHint().height()};
}

void SidebarRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    const QRectF area = QRectF(rect());
    if (m_highlighted || m_hovered || isDown()) {
        // The selected row of a sidebar list: a soft fill of the primary ink behind the whole row.
        const qreal opacity = m_highlighted ? 0.09 : 0.045;
        KitPainting::fillRounded(painter, area, highlightRadius, Palette::primary(appearance, opacity));
    }
    qreal x = horizontalInset;
    SidebarIcon::paint(painter, QRectF(x, 0, SidebarIcon::frame, area.height()), m_page, appearance);
    x += SidebarIcon::frame + spacing;
    const qreal dotSpace = m_live ? spacing + dotSize : 0;
    // In a row 220 wide the title starts at 48 and gets 162 pixels, or 146 beside the dot. The
    // lower bound of zero keeps a very narrow row from giving a negative width.
    const QRectF titleBox(x, 0, std::max<qreal>(0, area.width() - horizontalInset - dotSpace - x), area.height());
    painter.setFont(font());
    painter.setPen(Palette::primary(appearance));
    const QString title = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, titleBox.width());
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title);
    if (m_live) {
        const QRectF dot(area.width() - horizontalInset - dotSize, (area.height() - dotSize) / 2, dotSize, dotSize);
        // Without this the dot would be outlined with the pen set for the title.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::red(appearance));
        painter.drawEllipse(dot);
    }
    KitPainting::focusRing(painter, this, highlightRadius);
}
