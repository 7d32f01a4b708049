/*
 * Replaces the look and geometry of scroll bars with a lone rounded thumb and passes every other
 * control to the base style. One shared instance is set on each bar through apply(). thumbRect()
 * is the common source of geometry: painting, the page areas and hit testing all derive from it,
 * so what is drawn and what reacts to the pointer agree. When there is nothing to scroll it
 * returns a null rectangle, and then nothing is drawn or hit.
 */
#include "ui/kit/ThinScrollBarStyle.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

// The QPointer turns null when the style is destroyed, so instance() never hands out a dangling
// pointer.
QPointer<ThinScrollBarStyle>& sharedStyle()
{
    static QPointer<ThinScrollBarStyle> style;
    return style;
}

// The thumb's place along the groove, from the bar's range, page and position.
QRect thumbRect(const QStyleOptionSlider& bar)
{
    const bool vertical = bar.orientation == Qt::Vertical;
    const QRect groove = bar.rect;
    const int length = vertical ? groove.height() : groove.width();
    // Computed in 64 bits because maximum minus minimum can exceed an int.
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    if (range <= 0 || length <= 0) {
        return {};
    }
    const qint64 page = std::max(1, bar.pageStep);
    // The thumb takes the page's share of the whole content. A groove of 200 with a range of 900
    // and a page of 100 gives 200 * 100 / 1000 = 20, raised to thumbMinimum if that is larger. The
    // inner std::min keeps the clamp's bounds in order when the groove is shorter than the
    // minimum.
    const int thumb = std::clamp(int(qint64(length) * page / (range + page)),
                                 std::min(ThinScrollBarStyle::thumbMinimum, length), length);
    // The thumb travels over length - thumb, so at the maximum it ends exactly at the groove's
    // end. sliderPosition follows a drag even when the bar's value is not updated until release.
    const int offset =
        QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, length - thumb, bar.upsideDown);
    return vertical ? QRect(groove.left(), groove.top() + offset, groove.width(), thumb)
                    : QRect(groove.left() + offset, groove.top(), thumb, groove.height());
}

} // namespace

// Passing the name makes the proxy create a base style of its own. Passing the application's style
// object would take ownership of it.
ThinScrollBarStyle::ThinScrollBarStyle() : QProxyStyle(QApplication::style()->name()) {}

ThinScrollBarStyle* ThinScrollBarStyle::instance()
{
    QPointer<ThinScrollBarStyle>& style = sharedStyle();
    if (!style) {
        style = new ThinScrollBarStyle;
        // QWidget::setStyle() does not take ownership, so the application object owns the shared
        // style.
        style->setParent(qApp);
    }
    return style;
}

void ThinScrollBarStyle::apply(QScrollBar* bar)
{
    // Applying twice is harmless: a bar that already has the style is not registered with
    // followEnvironment() again.
    if (bar && bar->style() != instance()) {
        bar->setStyle(instance());
        KitPainting::followEnvironment(bar);
    }
}

void ThinScrollBarStyle::apply(QAbstractScrollArea* area)
{
    apply(area->verticalScrollBar());
    apply(area->horizontalScrollBar());
}

// Layouts reserve extent for the bar, while the thickness of the painted thumb is worked out
// separately in drawComplexControl().
int ThinScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return extent;
    case PM_ScrollBarSliderMin:
        return thumbMinimum;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int ThinScrollBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ScrollBar_ContextMenu:
        return false;
    // A click beside the thumb moves by a page and does not jump to that spot.
    case SH_ScrollBar_LeftClickAbsolutePosition:
        return false;
    case SH_ScrollView_FrameOnlyAroundContents:
        return false;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

// The sub-page area, the thumb and the add-page area tile the groove without gap or overlap. For a
// vertical groove from 0 to 199 and a thumb at 90 that is 20 tall, they cover 0 to 89, 90 to 109
// and 110 to 199.
QRect ThinScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                         const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
    const bool vertical = bar->orientation == Qt::Vertical;
    const QRect thumb = thumbRect(*bar);
    const QRect groove = bar->rect;
    switch (sub) {
    case SC_ScrollBarGroove:
        return groove;
    case SC_ScrollBarSlider:
        return thumb;
    case SC_ScrollBarSubPage:
        if (thumb.isNull()) {
            return {};
        }
        return vertical ? QRect(groove.left(), groove.top(), groove.width(), thumb.top() - groove.top())
                        : QRect(groove.left(), groove.top(), thumb.left() - groove.left(), groove.height());
    case SC_ScrollBarAddPage:
        if (thumb.isNull()) {
            return {};
        }
        // QRect::bottom() is the last row inside the rectangle, so the area starts one below it
        // and the plain difference is its height: 199 - 109 = 90.
        return vertical ? QRect(groove.left(), thumb.bottom() + 1, groove.width(), groove.bottom() - thumb.bottom())
                        : QRect(thumb.right() + 1, groove.top(), groove.right() - thumb.right(), groove.height());
    default:
        // No arrow buttons and no first or last line controls.
        return {};
    }
}

QStyle::SubControl ThinScrollBarStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                             const QPoint& pos, const QWidget* widget) const
{
    if (control != CC_ScrollBar) {
        return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
    }
    for (const SubControl sub : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
        const QRect area = subControlRect(control, option, sub, widget);
        // With the thumb at either end, the page area on that side has no length and is not valid,
        // so it is passed over.
        if (area.isValid() && area.contains(pos)) {
            return sub;
        }
    }
    return SC_None;
}

void ThinScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                            QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect thumb = thumbRect(*bar);
    if (thumb.isNull()) {
        return;
    }
    // The stronger opacity applies while the bar is pressed, or while the pointer is over the
    // thumb itself and not just the groove.
    const bool active = (bar->state & State_Sunken) ||
                        ((bar->state & State_MouseOver) && (bar->activeSubControls & SC_ScrollBarSlider));
    // A style may be asked to paint without a widget; the environment's general appearance is used
    // then.
    const Appearance appearance = widget ? appearanceOf(widget) : KitEnvironment::current().appearance();
    // Centres a thumb of thumbBreadth across the bar's extent. The adjustment by 1 leaves a pixel
    // free at each end along the groove.
    const qreal inset = (extent - thumbBreadth) / 2.0;
    const QRectF shape = bar->orientation == Qt::Vertical ? QRectF(thumb).adjusted(inset, 1, -inset, -1)
                                                          : QRectF(thumb).adjusted(1, inset, -1, -inset);
    const qreal radius = std::min(shape.width(), shape.height()) / 2;
    // The painter belongs to the caller, so its opacity is restored after a disabled bar is drawn
    // at half strength.
    if (!(bar->state & State_Enabled)) {
        painter->save();
        painter->setOpacity(0.5);
    }
    KitPainting::fillRounded(*painter, shape, radius,
                             Palette::primary(appearance, active ? activeOpacity : idleOpacity));
    if (!(bar->state & State_Enabled)) {
        painter->restore();
    }
}
