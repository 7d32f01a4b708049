/*
 * Draws a push button in two stages: shadow, gradient and label go at full strength into an
 * off-screen layer, which is then painted onto the widget with the current scale and opacity.
 * Press and release drive one animation between 0 and 1, and both of those values are derived from
 * it at paint time. Layout works with the widget's full rectangle, while the visible shape is that
 * rectangle less the shadow margins, so sizeHint adds what shapeRect takes away.
 */
#include "ui/onboarding/OnboardingPrimaryButton.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/onboarding/OnboardingPalette.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

constexpr Clock::Duration pressDuration = 150ms;
constexpr qreal shadowBlur = 12;
constexpr qreal shadowDrop = 5;
constexpr qreal shadowOpacity = 0.15;

// The gradient's trailing colour.
QColor trailingBlue()
{
    return QColor::fromRgbF(0.04f, 0.49f, 0.99f);
}

} // namespace

OnboardingPrimaryButton::OnboardingPrimaryButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setAccessibleName(text);
    setFont(KitPainting::font(16, QFont::DemiBold));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    // Dragging the pointer off a held button also emits released, and dragging back emits pressed,
    // so the animation follows whether letting go would click.
    connect(this, &QAbstractButton::pressed, this, [this] { pressChanged(true); });
    connect(this, &QAbstractButton::released, this, [this] { pressChanged(false); });
    KitPainting::followEnvironment(this);
}

QMargins OnboardingPrimaryButton::shadowMargins()
{
    // The blur reaches about its radius beyond the shape, and the drop moves it down.
    const int reach = int(shadowBlur);
    // With a blur of 12 and a drop of 5 this gives 12 left and right, 7 above and 17 below.
    return {reach, reach - int(shadowDrop), reach, reach + int(shadowDrop)};
}

QRect OnboardingPrimaryButton::shapeRect() const
{
    return rect().marginsRemoved(shadowMargins());
}

qreal OnboardingPrimaryButton::currentOpacity() const
{
    // Being disabled overrides the press animation, even one still running.
    if (!isEnabled()) {
        return disabledOpacity;
    }
    const double pressed = m_press.value(KitEnvironment::current().now());
    // Halfway through a press the opacity is 1 - 0.2 × 0.5 = 0.9; the scale below works the same
    // way and gives 0.9925.
    return 1.0 - (1.0 - pressedOpacity) * pressed;
}

qreal OnboardingPrimaryButton::currentScale() const
{
    if (KitEnvironment::current().reduceMotion()) {
        return 1.0;
    }
    const double pressed = m_press.value(KitEnvironment::current().now());
    return 1.0 - (1.0 - pressedScale) * pressed;
}

QSize OnboardingPrimaryButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = shadowMargins();
    const int width = metrics.horizontalAdvance(text()) + 2 * sidePadding;
    const int height = std::max(minimumHeight, metrics.height());
    // With a font no taller than 52, the height is 52 + 7 + 17 = 76, and the width is the text
    // plus 48 of padding and 24 of margins.
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

QSize OnboardingPrimaryButton::minimumSizeHint() const
{
    return sizeHint();
}

void OnboardingPrimaryButton::pressChanged(bool pressed)
{
    KitEnvironment::current().animate(this, m_press, pressed ? 1.0 : 0.0, pressDuration, Easing::easeOut);
}

void OnboardingPrimaryButton::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // The layer is kept between paints and replaced only when its pixel size changes. The ratio is
    // still set each time, because another ratio can lead to the same pixel size, and the fill
    // clears the previous drawing.
    if (m_layer.size() != pixels) {
        m_layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    }
    m_layer.setDevicePixelRatio(ratio);
    m_layer.fill(Qt::transparent);

    const QRectF shape = shapeRect();
    QPainterPath outline;
    outline.addRoundedRect(shape, cornerRadius, cornerRadius);
    {
        // The inner block ends this painter before the layer is drawn onto the widget.
        QPainter layer(&m_layer);
        layer.setRenderHint(QPainter::Antialiasing);
        if (isEnabled()) {
            QColor shadow = OnboardingPalette::blue();
            shadow.setAlphaF(shadowOpacity);
            m_shadow.paint(layer, outline, shadowBlur, shadow, QPointF(0, shadowDrop));
        }
        QLinearGradient gradient(shape.topLeft(), shape.topRight());
        // In a right-to-left layout the two colours swap ends, so the gradient still starts with
        // the accent on the leading side.
        const bool leftToRight = layoutDirection() == Qt::LeftToRight;
        gradient.setColorAt(0, leftToRight ? OnboardingPalette::blue() : trailingBlue());
        gradient.setColorAt(1, leftToRight ? trailingBlue() : OnboardingPalette::blue());
        layer.fillPath(outline, gradient);
        layer.setPen(Qt::white);
        layer.setFont(font());
        layer.drawText(shape.adjusted(sidePadding, 0, -sidePadding, 0), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal scale = currentScale();
    if (scale != 1.0) {
        const QPointF centre = shape.center();
        // Moves the centre to the origin, scales, and moves it back, so the shape shrinks towards
        // its middle.
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
    }
    painter.setOpacity(currentOpacity());
    painter.drawImage(QPointF(0, 0), m_layer);
    KitPainting::focusRing(painter, this, shape, cornerRadius);
}

void OnboardingPrimaryButton::keyPressEvent(QKeyEvent* event)
{
    // QAbstractButton does not click on Return or Enter by itself. Returning here also keeps the
    // key from going on to the parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void OnboardingPrimaryButton::clickOnReturnWithin(QWidget* scope)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // The shortcuts belong to `scope` and go with it, while the connection ends with the
        // button. Call this once per scope: a second pair on the same keys would be ambiguous, and
        // Qt then activates neither.
        auto* shortcut = new QShortcut(QKeySequence(key), scope);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (isEnabled()) {
                click();
            }
        });
    }
}
