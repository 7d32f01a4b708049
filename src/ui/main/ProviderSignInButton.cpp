/*
 * Draws a sign-in tile in two passes: paintTile() renders it at full size and strength into an
 * offscreen image, and paintEvent() puts that image on the widget with the current opacity and
 * scale. The pressed and released signals animate m_press, which each paint reads through
 * ProviderPressStyle. rowWidth() and iconRect() place both the painted icon and the spinner, a
 * child widget that takes the icon's place while the button is busy.
 */
#include "ui/main/ProviderSignInButton.h"

#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Symbols.h"
#include "ui/main/ProviderGoogleLogo.h"
#include "ui/main/ProviderPressStyle.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal titlePixels = 16;
constexpr qreal appleSymbolPixels = 20;
constexpr qreal envelopeSymbolPixels = 18;
// Room on either side of the row in the size hint.
constexpr int sidePadding = 20;

QPainterPath tileShape(const QRectF& rect)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, ProviderSignInButton::cornerRadius, ProviderSignInButton::cornerRadius);
    return shape;
}

} // namespace

ProviderSignInButton::ProviderSignInButton(Provider provider, bool busy, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_provider(provider), m_busy(busy)
{
    setText(title(provider));
    setAccessibleName(text());
    setFont(KitPainting::font(titlePixels, QFont::DemiBold));
    // Keyboard users reach it with Tab; a click does not take the focus from the field it came from.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(tileHeight);
    setAttribute(Qt::WA_TranslucentBackground);

    m_spinner = new ActivitySpinner(ActivitySpinner::Size::small, this);
    m_spinner->setObjectName(QStringLiteral("providerSpinner"));
    m_spinner->setVisible(busy);

    // Calling an empty std::function throws, so without an action nothing is connected.
    if (action) {
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    }
    connect(this, &QAbstractButton::pressed, this, [this] { pressChanged(true); });
    connect(this, &QAbstractButton::released, this, [this] { pressChanged(false); });
    KitPainting::followEnvironment(this);
}

QString ProviderSignInButton::title(Provider provider)
{
    switch (provider) {
    case Provider::apple:
        return QCoreApplication::translate("ProviderSignInButton", "Continue with Apple");
    case Provider::google:
        return QCoreApplication::translate("ProviderSignInButton", "Continue with Google");
    case Provider::email:
        return QCoreApplication::translate("ProviderSignInButton", "Continue with Email");
    }
    return {};
}

void ProviderSignInButton::setBusy(bool busy)
{
    if (busy == m_busy) {
        return;
    }
    m_busy = busy;
    // Showing it is enough: resizeEvent() places the spinner whether or not it is visible.
    m_spinner->setVisible(busy);
    update();
}

// The icon's room is counted even while the spinner stands in it, so the title does not move when
// busy changes.
qreal ProviderSignInButton::rowWidth() const
{
    return iconSide + iconSpacing + QFontMetricsF(font()).horizontalAdvance(text());
}

QRectF ProviderSignInButton::iconRect(qreal width, qreal rowWidth)
{
    // Rounding down puts the icon on a whole logical pixel: a row of 181 in a width of 300 starts
    // at 59, not 59.5.
    const qreal left = std::floor((width - rowWidth) / 2);
    return {left, (tileHeight - iconSide) / 2.0, qreal(iconSide), qreal(iconSide)};
}

qreal ProviderSignInButton::currentOpacity() const
{
    return ProviderPressStyle(m_busy).opacity(isEnabled(), m_press.value(KitEnvironment::current().now()));
}

qreal ProviderSignInButton::currentScale() const
{
    const KitEnvironment& environment = KitEnvironment::current();
    return ProviderPressStyle(m_busy).scale(environment.reduceMotion(), m_press.value(environment.now()));
}

QSize ProviderSignInButton::sizeHint() const
{
    return {int(std::ceil(rowWidth())) + 2 * sidePadding, tileHeight};
}

QSize ProviderSignInButton::minimumSizeHint() const
{
    // paintTile() does not elide the title, so the button asks never to be narrower than the whole
    // row.
    return sizeHint();
}

void ProviderSignInButton::pressChanged(bool pressed)
{
    KitEnvironment::current().animate(this, m_press, pressed ? 1.0 : 0.0, ProviderPressStyle::pressDuration,
                                      Easing::easeOut);
}

void ProviderSignInButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    const QSize spinner = m_spinner->sizeHint();
    const QPointF centre = iconRect(width(), rowWidth()).center();
    m_spinner->setGeometry(QRectF(centre.x() - spinner.width() / 2.0, centre.y() - spinner.height() / 2.0,
                                  spinner.width(), spinner.height())
                               .toRect());
}

void ProviderSignInButton::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Only focus reached by Tab or Backtab shows the ring; focus that returns with the window's
    // activation, for instance, does not.
    m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ProviderSignInButton::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

bool ProviderSignInButton::hitButton(const QPoint& position) const
{
    // Clicks in the cut-off corners, inside the widget but outside the rounded tile, do not count.
    return tileShape(QRectF(rect())).contains(QPointF(position));
}

void ProviderSignInButton::paintTile(QPainter& painter) const
{
    const Appearance appearance = appearanceOf(this);
    const QRectF tile(rect());
    KitPainting::fillRounded(painter, tile, cornerRadius, Palette::surface(appearance));
    KitPainting::strokeInside(
        painter, tile, cornerRadius, 1.0,
        Palette::primary(appearance, appearance == Appearance::dark ? darkBorderOpacity : lightBorderOpacity));
    if (m_keyboardFocus) {
        KitPainting::focusRing(painter, this, tile, cornerRadius);
    }

    const QColor ink = Palette::primary(appearance);
    const QRectF icon = iconRect(width(), rowWidth());
    // While busy the icon's place stays empty, because the spinner draws itself there.
    if (!m_busy) {
        switch (m_provider) {
        case Provider::apple:
            Symbols::paint(painter, icon, "apple.logo"_symbol, appleSymbolPixels, ink);
            break;
        case Provider::google:
            ProviderGoogleLogo::paint(painter, icon);
            break;
        case Provider::email:
            Symbols::paint(painter, icon, "envelope"_symbol, envelopeSymbolPixels, ink);
            break;
        }
    }
    painter.setPen(ink);
    painter.setFont(font());
    const QRectF titleBox(icon.right() + iconSpacing, 0, tile.right() - icon.right() - iconSpacing, tile.height());
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void ProviderSignInButton::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels, so a width of 300 at ratio 1.5 gives 450. It is kept
    // between paints and made anew only when that size changes.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_layer.size() != pixels) {
        m_layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    }
    // Set before the painter opens, so that paintTile() can draw in the widget's logical
    // coordinates.
    m_layer.setDevicePixelRatio(ratio);
    // The image is reused, so without clearing, half-transparent edges would build up and an old
    // icon would show through.
    m_layer.fill(Qt::transparent);
    {
        // The enclosing braces end this painter before the image is drawn below.
        QPainter layer(&m_layer);
        layer.setRenderHint(QPainter::Antialiasing);
        paintTile(layer);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal scale = currentScale();
    if (scale != 1.0) {
        // Moving the centre to the origin and back keeps it fixed while scaling: at 0.98 a tile
        // 300 wide covers 3 to 297.
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
    }
    // Applied once to the finished image, so fill, border and title fade as one; set while drawing
    // them, the layers would show through each other. The spinner, a separate child widget, is
    // neither dimmed nor shrunk here.
    painter.setOpacity(currentOpacity());
    painter.drawImage(QPointF(0, 0), m_layer);
}
