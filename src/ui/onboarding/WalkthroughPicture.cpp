/*
 * Paints a mock settings window, and over it a pointer that operates its switch, in fixed canvas
 * coordinates that are scaled to fit the widget. WalkthroughLoop says what the moment shows, and
 * m_switch eases the switch between off and on. The ticker drives repaints while the widget is
 * visible and the loop moves; showing, hiding, a changed pane or grant and a changed environment
 * start or stop it. paintEvent relies on the ticker's state to choose between sliding the switch
 * and setting it at once.
 */
#include "ui/onboarding/WalkthroughPicture.h"
#include "ui/kit/Palette.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Symbols.h"
#include "ui/onboarding/WalkthroughSidebar.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

// The window's layout on the canvas.
constexpr qreal sidebarColumn = WalkthroughSidebar::width + 2 * 8;
constexpr qreal paneLeft = sidebarColumn + 12;
constexpr qreal paneWidth = WalkthroughPicture::canvas.width() - paneLeft - 20;
constexpr qreal toolbarTop = 10;
constexpr qreal toolbarHeight = 42;
// The loop's pointerRest is a fixed canvas point that must stay on the switch laid out from these
// values. The card starts at 62, which puts the row's centre at 62 + 36 + 0.7 + 19.5 = 118.2 and
// the switch from 654 to 690 across a canvas 720 wide. The resting arrow's tip lands near (676,
// 113), inside it. Changing a height or a margin here means moving pointerRest as well.
constexpr qreal cardTop = toolbarTop + toolbarHeight + 8 + 2;
constexpr qreal explanationHeight = 36;
constexpr qreal divider = 0.7;
constexpr qreal appRowHeight = 39;
constexpr qreal barHeight = 24;
constexpr QSizeF switchSize{36, 16};
constexpr QSizeF knobSize{21, 12};
constexpr qreal closeSize = 24;
constexpr qreal windowRadius = 12;

QColor pick(Appearance appearance, QRgb light, QRgb dark)
{
    // The literals carry no alpha byte; fromRgb ignores alpha and gives an opaque colour.
    return QColor::fromRgb(appearance == Appearance::dark ? dark : light);
}

// Blends each channel linearly, `from` at 0 and `to` at 1. Alpha is not carried over, so the
// result is opaque.
QColor mix(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

// The walkthrough's accent, sRGB (0.04, 0.49, 1.0).
QColor walkthroughBlue()
{
    return QColor::fromRgbF(0.04f, 0.49f, 1.0f);
}

void drawText(QPainter& painter, const QString& text, const QFont& font, qreal x, qreal centreY, const QColor& color)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    // drawText takes a baseline, so it is shifted to centre the line on centreY: with ascent 12
    // and descent 4 it lies 4 below, and the text spans 8 either way.
    painter.drawText(QPointF(x, centreY + (metrics.ascent() - metrics.descent()) / 2), text);
}

void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& color)
{
    // Half the shorter side as radius makes a square a circle, as for the close button.
    KitPainting::fillRounded(painter, rect, std::min(rect.width(), rect.height()) / 2, color);
}

// Our own arrow pointer, black with a white rim, in a 17 × 24 picture with its tip near the
// top-left corner: X11 offers no picture of its arrow cursor to draw from.
constexpr QSizeF arrowPicture{17, 24};

QPainterPath arrowPath()
{
    QPainterPath path;
    path.moveTo(3, 2.5);
    path.lineTo(3, 19);
    path.lineTo(6.9, 15.2);
    path.lineTo(9.3, 20.9);
    path.lineTo(11.9, 19.8);
    path.lineTo(9.6, 14.4);
    path.lineTo(14.9, 14.4);
    path.closeSubpath();
    return path;
}

void paintLogo(QPainter& painter, const QRectF& box)
{
    // Loaded on the first call and then shared by every picture, so the SVG is not parsed again at
    // each paint.
    static QSvgRenderer logo(QStringLiteral(":/QuibrelLogo.svg"));
    QSizeF fitted = logo.defaultSize();
    fitted.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    QPainterPath clip;
    clip.addRoundedRect(box, 5, 5);
    painter.save();
    // Intersecting keeps the clips of the card and the window in force; the default operation
    // would replace them.
    painter.setClipPath(clip, Qt::IntersectClip);
    logo.render(&painter, target);
    painter.restore();
}

} // namespace

qreal WalkthroughPicture::scale(QSizeF box)
{
    // The tighter direction decides, so the whole canvas fits: a box of 360 × 620 gives 0.5 for a
    // canvas of 720 × 620.
    return std::min(box.width() / canvas.width(), box.height() / canvas.height());
}

QRectF WalkthroughPicture::canvasRect(QSizeF box)
{
    const qreal s = scale(box);
    const QSizeF scaled = canvas * s;
    // The spare room is split evenly; in that same box the canvas is 310 high and starts 155 down.
    return {QPointF((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2), scaled};
}

void WalkthroughPicture::paintWindow(QPainter& painter, bool microphone, double switchValue, Appearance appearance)
{
    const bool dark = appearance == Appearance::dark;
    const QRectF window(QPointF(0, 0), canvas);
    QPainterPath shape;
    shape.addRoundedRect(window, windowRadius, windowRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Painted before the window's clip is set, which would cut off the part of the shadow outside
    // the window.
    m_windowShadow.paint(painter, shape, 15, Palette::withAlpha(Qt::black, dark ? 0.28 : 0.17), QPointF(0, 12));

    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.fillPath(shape, pick(appearance, 0xF4F4F4, 0x23292D));
    WalkthroughSidebar::paint(painter, QRectF(8, 8, WalkthroughSidebar::width, canvas.height() - 16), appearance);

    const QColor ink = pick(appearance, 0x252525, 0xE9EAEB);
    const QColor secondary = Palette::secondary(appearance);

    // Title bar: the pane's title, and the one close button that windows of every desktop have.
    const qreal toolbarCentre = toolbarTop + toolbarHeight / 2;
    drawText(painter, microphone ? tr("Microphone") : tr("Accessibility"), KitPainting::font(16, QFont::Bold),
             paneLeft + 4, toolbarCentre, ink);
    const QRectF close(canvas.width() - 20 - closeSize, toolbarCentre - closeSize / 2, closeSize, closeSize);
    fillCapsule(painter, close, pick(appearance, 0xE4E4E6, 0x3A4145));
    Symbols::paint(painter, close.adjusted(6, 6, -6, -6), "xmark"_symbol, closeSize - 12,
                   dark ? Palette::withAlpha(Qt::white, 0.85) : Palette::withAlpha(Qt::black, 0.7));

    // The card: explanation, the application's row and, for accessibility, the list's buttons.
    const qreal cardHeight = explanationHeight + divider + appRowHeight + divider + (microphone ? 0 : barHeight);
    const QRectF card(paneLeft, cardTop, paneWidth, cardHeight);
    QPainterPath cardShape;
    cardShape.addRoundedRect(card, 13, 13);
    painter.save();
    painter.setClipPath(cardShape, Qt::IntersectClip);
    painter.fillPath(cardShape, pick(appearance, 0xFFFFFF, 0x292F33));
    const QColor dividerColor = pick(appearance, 0xE3E3E3, 0x373D40);
    const qreal inner = card.left() + 10;
    drawText(painter,
             microphone ? tr("Allow the applications below to access your microphone.")
                        : tr("Allow the applications below to control your computer."),
             KitPainting::font(13), inner, card.top() + explanationHeight / 2, secondary);
    qreal y = card.top() + explanationHeight;
    painter.fillRect(QRectF(card.left(), y, card.width(), divider), dividerColor);
    y += divider;

    const qreal rowCentre = y + appRowHeight / 2;
    paintLogo(painter, QRectF(inner, rowCentre - 11, 22, 22));
    drawText(painter, QStringLiteral("Quibrel"), KitPainting::font(14), inner + 22 + 10, rowCentre, ink);
    const QRectF track(card.right() - 10 - switchSize.width(), rowCentre - switchSize.height() / 2, switchSize.width(),
                       switchSize.height());
    fillCapsule(painter, track, mix(pick(appearance, 0xC9C9CB, 0x555A5D), walkthroughBlue(), switchValue));
    // The knob keeps 2 from the track's edges, which leaves 36 - 4 - 21 = 11 to travel. One value
    // moves it and blends both colours, so position and colour cannot get out of step.
    const qreal travel = track.width() - 4 - knobSize.width();
    fillCapsule(painter, QRectF(QPointF(track.left() + 2 + travel * switchValue, track.top() + 2), knobSize),
                mix(Qt::white, QColor::fromRgb(0xE4EFFF), switchValue));
    y += appRowHeight;
    painter.fillRect(QRectF(card.left(), y, card.width(), divider), dividerColor);
    y += divider;

    if (!microphone) {
        painter.fillRect(QRectF(card.left(), y, card.width(), barHeight), pick(appearance, 0xF6F6F6, 0x353B3F));
        const qreal barCentre = y + barHeight / 2;
        Symbols::paint(painter, QRectF(inner, barCentre - 7, 14, 14), "plus"_symbol, 14, secondary);
        painter.fillRect(QRectF(inner + 14 + 8, barCentre - 8, 1, 16), dividerColor);
        // Scales the alpha the secondary colour already has, so the minus is fainter than the plus
        // in either appearance.
        Symbols::paint(painter, QRectF(inner + 14 + 8 + 1 + 8, barCentre - 7, 14, 14), "minus"_symbol, 14,
                       Palette::withAlpha(secondary, secondary.alphaF() * 0.65));
    }
    // Lifts the card's clip and then the window's, in the reverse order of the saves. The borders
    // that follow are drawn unclipped and over the content.
    painter.restore();
    painter.restore();

    KitPainting::strokeInside(painter, window, windowRadius, 0.7, pick(appearance, 0xB5B5B5, 0x71797C));
    KitPainting::strokeInside(painter, window.adjusted(1, 1, -1, -1), windowRadius - 1, 1,
                              Palette::withAlpha(Qt::black, dark ? 0.45 : 0.08));
    painter.restore();
}

void WalkthroughPicture::paintPointer(QPainter& painter, const WalkthroughLoop::Frame& frame)
{
    if (frame.pointerOpacity <= 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied in, so an opacity the caller has set on the painter still counts.
    painter.setOpacity(painter.opacity() * frame.pointerOpacity);
    const QPointF centre =
        frame.pointer + QPointF(WalkthroughLoop::pointerBox.width() / 2, WalkthroughLoop::pointerBox.height() / 2);
    if (frame.ringOpacity > 0) {
        const qreal radius = frame.ringDiameter / 2;
        // The stroke lies inside the circle's outline.
        painter.setPen(QPen(Palette::withAlpha(walkthroughBlue(), frame.ringOpacity), 2));
        painter.setBrush(Qt::NoBrush);
        // The radius is 1 less because the pen is 2 wide: a ring of diameter 38 is stroked at 18
        // and its outer edge lies at 19.
        painter.drawEllipse(centre + QPointF(7, 8), radius - 1, radius - 1);
    }
    // The arrow's picture fitted to 26 × 34 and centred in the box, shrunk about its centre while pressed.
    const qreal fit = std::min(26 / arrowPicture.width(), 34 / arrowPicture.height()) * frame.arrowScale;
    painter.translate(centre);
    painter.scale(fit, fit);
    painter.translate(-arrowPicture.width() / 2, -arrowPicture.height() / 2);
    const QPainterPath arrow = arrowPath();
    QPainterPathStroker rim;
    rim.setWidth(2.4);
    rim.setJoinStyle(Qt::RoundJoin);
    // The stroke runs along the arrow's edge, half of it outside. Joined with the arrow it makes
    // one solid shape, whose outer 1.2 stays visible as the white rim once the black arrow is
    // filled on top.
    const QPainterPath outline = (rim.createStroke(arrow) + arrow).simplified();
    // The painter is already scaled by `fit`, so dividing by it keeps the shadow's blur and offset
    // at 1 canvas unit, pressed or not.
    m_arrowShadow.paint(painter, outline, 1 / fit, Palette::withAlpha(Qt::black, 0.25), QPointF(0, 1 / fit));
    painter.fillPath(outline, Qt::white);
    painter.fillPath(arrow, Qt::black);
    painter.restore();
}

WalkthroughPicture::WalkthroughPicture(bool microphone, bool granted, int height, QWidget* parent)
    : QWidget(parent), m_loop(microphone, granted, KitEnvironment::current().now()), m_switch(granted ? 1 : 0)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    KitPainting::followEnvironment(this);
    // Reduce motion can change while the picture is shown, and the ticker then has to stop or
    // start.
    connect(&KitEnvironment::current(), &KitEnvironment::changed, this, &WalkthroughPicture::followTimeline);
}

WalkthroughPicture::~WalkthroughPicture()
{
    // By the time QWidget's destructor hides the widget, the hideEvent override is gone, so the
    // ticker has to be stopped here.
    KitEnvironment::current().ticker().stop(this);
}

void WalkthroughPicture::setMicrophone(bool microphone)
{
    if (m_loop.setMicrophone(microphone, KitEnvironment::current().now())) {
        restarted();
    }
}

void WalkthroughPicture::setGranted(bool granted)
{
    if (m_loop.setGranted(granted, KitEnvironment::current().now())) {
        restarted();
    }
}

void WalkthroughPicture::restarted()
{
    // Settles the ticker before the repaint, since paintEvent reads it: after a grant the ticker
    // is stopped, and the switch jumps to on if it was heading for off.
    followTimeline();
    update();
}

bool WalkthroughPicture::isAnimating() const
{
    return KitEnvironment::current().ticker().isRunning(this);
}

void WalkthroughPicture::followTimeline()
{
    KitEnvironment& environment = KitEnvironment::current();
    const bool run = isVisible() && m_loop.moves(environment.reduceMotion());
    // Acts only on a change, so this can be called at any time without starting a running ticker
    // again.
    if (run == isAnimating()) {
        return;
    }
    if (run) {
        environment.ticker().run(this, FrameTicker::frameInterval);
    } else {
        environment.ticker().stop(this);
    }
}

QSize WalkthroughPicture::sizeHint() const
{
    // The width at which the canvas just fills the fixed height, 360 for 310. It is rounded up so
    // that the width does not become the tighter limit and shrink the picture.
    return {int(std::ceil(canvas.width() * height() / canvas.height())), height()};
}

QSize WalkthroughPicture::minimumSizeHint() const
{
    // The width may shrink to nothing; the canvas is then scaled down and centred in the fixed
    // height.
    return {0, height()};
}

void WalkthroughPicture::paintEvent(QPaintEvent*)
{
    KitEnvironment& environment = KitEnvironment::current();
    // Read once, so that the pointer and the switch are drawn for the same moment.
    const Clock::Duration now = environment.now();
    const WalkthroughLoop::Frame shown = m_loop.frameAt(now, environment.reduceMotion());
    const double target = shown.switchOn ? 1 : 0;
    // Compares with the target, not the current value, so a slide is started once per change and
    // not again at each frame while it runs.
    if (m_switch.target() != target) {
        if (isAnimating()) {
            environment.animate(this, m_switch, target, switchDuration, Easing::easeInOut);
        } else {
            // Granted or still: the switch stands in its place at once.
            m_switch.jump(target);
        }
    }
    QPainter painter(this);
    const QRectF placed = canvasRect(size());
    // The offset is in widget pixels, so it has to come before the scale, which would shrink or
    // enlarge it.
    painter.translate(placed.topLeft());
    painter.scale(scale(size()), scale(size()));
    paintWindow(painter, m_loop.microphone(), m_switch.value(now), appearanceOf(this));
    paintPointer(painter, shown);
}

void WalkthroughPicture::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followTimeline();
}

void WalkthroughPicture::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Stops directly without asking isVisible(), which stays true when the window system hides a
    // window, as on minimising. The next show event starts the ticker again if the loop moves.
    KitEnvironment::current().ticker().stop(this);
}
