/*
 * Implements a round icon button whose look follows its checked, hovered, pressed and enabled
 * states. A click never changes the checked state, because nextCheckState does nothing: the owner
 * reacts to the click and calls setSelected with the state that results. Painting and hit testing
 * use the same circle.
 */
#include "ui/kit/FeatureControl.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/ReturnKeyClick.h"
#include "ui/kit/Symbols.h"

#include <QPainter>

FeatureControl::FeatureControl(const QString& title, const QString& symbol, Kind kind, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setFixedSize(edge, edge);
    // Fixed before anything asks for the accessible interface, which takes its role from it once.
    setCheckable(kind == Kind::toggle);
    ReturnKeyClick::install(this);
    setToolTip(title);
    setAccessibleName(title);
    // Tab can reach the button, but clicking it does not take the focus from where the user was
    // working.
    setFocusPolicy(Qt::TabFocus);
    KitPainting::followEnvironment(this);
}

void FeatureControl::setSymbol(const QString& symbol)
{
    if (symbol != m_symbol) {
        m_symbol = symbol;
        update();
    }
}

void FeatureControl::setTitle(const QString& title)
{
    setToolTip(title);
    setAccessibleName(title);
}

void FeatureControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance a = appearanceOf(this);
    // Set on the painter rather than on a colour, so it dims the circle and the symbol together.
    painter.setOpacity(Palette::controlOpacity(isEnabled(), isDown()));
    QColor fill;
    // The selected fill takes precedence over hovering, so a selected toggle looks the same under
    // the pointer.
    if (isChecked()) {
        fill = Palette::accent(a);
        fill.setAlphaF(float(selectedFill));
    } else {
        fill = Palette::primary(a, m_hovered ? hoveredFill : idleFill);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, edge, edge));
    Symbols::paint(painter, QRectF(0, 0, edge, edge), m_symbol, symbolPixels,
                   isChecked() ? Palette::accent(a) : Palette::secondary(a));
    KitPainting::focusRing(painter, this, edge / 2.0);
}

bool FeatureControl::hitButton(const QPoint& pos) const
{
    // Adding 0.5 measures from the pixel's centre, with a radius of 19. The corner pixel (0, 0)
    // gives 342.25 + 342.25 = 684.5, above 361, so it is not clickable; (19, 0) gives 342.5 and
    // is.
    const QPointF offset = QPointF(pos) + QPointF(0.5, 0.5) - QPointF(edge / 2.0, edge / 2.0);
    return offset.x() * offset.x() + offset.y() * offset.y() <= (edge / 2.0) * (edge / 2.0);
}

void FeatureControl::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FeatureControl::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
