/*
 * Paints a capsule button in layers: the background of its kind, a dark veil while pressed, the
 * focus ring, then a symbol alone, the label alone, or both centred as a pair. A symbol set with
 * setSymbol wins over a leading one, and sizeHint and paintEvent have to agree on that order.
 * Setters that can alter the width ask for a new layout, while the accent only repaints. Return
 * and Enter become clicks here, and other keys go to the base class.
 */
#include "ui/kit/ActionButton.h"

#include "ui/kit/ControlGlass.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Symbols.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// The label's own padding plus the bezel's inset of a large control.
constexpr int labelPadding = 6;
constexpr int bezelPadding = 10;

} // namespace

ActionButton::ActionButton(const QString& text, bool prominent, Role role, QWidget* parent)
    : QAbstractButton(parent), m_prominent(prominent), m_role(role)
{
    setText(text);
    setFont(KitPainting::font(14, QFont::Medium));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(text);
    KitPainting::followEnvironment(this);
}

void ActionButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

void ActionButton::setLeadingSymbol(const QString& symbol)
{
    m_leadingSymbol = symbol;
    updateGeometry();
    update();
}

QSize ActionButton::sizeHint() const
{
    if (!m_symbol.isEmpty()) {
        return {symbolWidth, controlHeight};
    }
    int textWidth = fontMetrics().horizontalAdvance(text());
    if (!m_leadingSymbol.isEmpty()) {
        textWidth += int(symbolSize) + leadingSymbolSpacing;
    }
    // A 50 px label gives 50 + 2 * (6 + 10) = 82 px; a leading symbol adds 15 + 6, making 103.
    return {textWidth + 2 * (labelPadding + bezelPadding), controlHeight};
}

void ActionButton::setAccentLabel(bool accent)
{
    if (accent != m_accentLabel) {
        m_accentLabel = accent;
        update();
    }
}

// The destructive role is tested first, so setAccentLabel has no visible effect on such a button.
// The prominent kind doesn't come here, as its ink is white.
QColor ActionButton::plainInk(Appearance appearance) const
{
    if (m_role == Role::destructive) {
        return Palette::destructive(appearance);
    }
    return m_accentLabel ? Palette::accent(appearance) : Palette::primary(appearance, 0.85);
}

void ActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance a = appearanceOf(this);
    KitEnvironment& environment = KitEnvironment::current();
    // Passes false for the pressed state, which is shown by the veil further down instead.
    painter.setOpacity(Palette::controlOpacity(isEnabled(), false));
    // Half a pixel in on each side: at 32 px high the capsule is 31 high with a radius of 15.5,
    // and the focus ring adds the half back to reach 16.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = capsule.height() / 2;
    QColor ink;
    // Tested before the glass look, so a prominent button is filled the same way under either
    // look.
    if (m_prominent) {
        KitPainting::fillRounded(painter, capsule, radius, Palette::actionTint(a));
        ink = Qt::white;
    } else if (environment.glassLook() == GlassLook::glass) {
        const ControlGlass glass{radius, std::nullopt, true};
        glass.paint(painter, capsule, {a, GlassLook::glass, false, isEnabled(), m_hovered, isDown()});
        ink = plainInk(a);
    } else {
        KitPainting::fillRounded(painter, capsule, radius, Palette::primary(a, 0.07));
        KitPainting::strokeInside(painter, capsule, radius, 1.0, Palette::hairline(a));
        ink = plainInk(a);
    }
    if (isDown()) {
        // Black at 38 of 255, about 15 %. It is laid on before the symbol and label, so their ink
        // isn't darkened.
        KitPainting::fillRounded(painter, capsule, radius, QColor(0, 0, 0, 38));
    }
    KitPainting::focusRing(painter, this, radius + 0.5);
    if (!m_symbol.isEmpty()) {
        Symbols::paint(painter, QRectF(rect()), m_symbol, symbolSize, ink);
        return;
    }
    painter.setPen(ink);
    painter.setFont(font());
    const QRectF label = QRectF(rect()).adjusted(labelPadding + bezelPadding, 0, -(labelPadding + bezelPadding), 0);
    if (m_leadingSymbol.isEmpty()) {
        painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    // The symbol and the label side by side, centred together.
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    // Centres the pair as one block. With the centre at 60 and a 50 px text, left is 60 - (15 + 6
    // + 50) / 2 = 24.5; the text then runs from 45.5 to 95.5.
    const qreal left = label.center().x() - (symbolSize + leadingSymbolSpacing + textWidth) / 2;
    Symbols::paint(painter, QRectF(left, label.top(), symbolSize, label.height()), m_leadingSymbol, symbolSize, ink);
    painter.drawText(QRectF(left + symbolSize + leadingSymbolSpacing, label.top(), textWidth + 1, label.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void ActionButton::keyPressEvent(QKeyEvent* event)
{
    // Returning without the base class leaves the event accepted, so the key doesn't travel on to
    // the parent. On a disabled button click() does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ActionButton::enterEvent(QEnterEvent* event)
{
    // Only the glass background reads this flag; the other two kinds repaint unchanged.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ActionButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
