#include "ui/kit/KitEnvironment.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPalette>
#include <QWidget>

#include <stdexcept>

namespace {

KitEnvironment* installed = nullptr;
const char* const forcedAppearance = "quibrelAppearance";

// A missing source or clock stops the environment from being made at all.
template <typename T>
std::shared_ptr<T> required(std::shared_ptr<T> given)
{
    if (!given) {
        throw std::invalid_argument("KitEnvironment needs an appearance source and a clock");
    }
    return given;
}

} // namespace

KitEnvironment::KitEnvironment(std::shared_ptr<AppearanceSource> source, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), m_source(required(std::move(source))), m_ticker(required(std::move(clock)))
{
    connect(m_source.get(), &AppearanceSource::changed, this, &KitEnvironment::changed);
    // Every focus change passes by here, so that the ring knows how the focus came.
    if (qApp != nullptr) {
        qApp->installEventFilter(this);
    }
}

bool KitEnvironment::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) {
        return false;
    }
    switch (static_cast<QFocusEvent*>(event)->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        m_keyboardFocus = static_cast<QWidget*>(watched);
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        // The focus comes back to where it was: so does the ring, if it showed.
        break;
    default:
        m_keyboardFocus = nullptr;
        break;
    }
    return false;
}

bool KitEnvironment::showsFocusRing(const QWidget* widget) const
{
    return widget != nullptr && widget == m_keyboardFocus && widget->hasFocus();
}

KitEnvironment::~KitEnvironment()
{
    if (installed == this) {
        installed = nullptr;
    }
}

KitEnvironment& KitEnvironment::current()
{
    if (!installed) {
        throw std::logic_error("no KitEnvironment is installed");
    }
    return *installed;
}

void KitEnvironment::install()
{
    installed = this;
    emit changed();
}

Appearance KitEnvironment::appearance() const
{
    switch (m_source->colorScheme()) {
    case AppearanceSource::ColorScheme::dark:
        return Appearance::dark;
    case AppearanceSource::ColorScheme::light:
        return Appearance::light;
    case AppearanceSource::ColorScheme::noPreference:
        break;
    }
    const QColor window = QApplication::palette().color(QPalette::Window);
    return window.lightness() < 128 ? Appearance::dark : Appearance::light;
}

void KitEnvironment::animate(QWidget* widget, Animation& animation, double to, Clock::Duration duration, Easing easing)
{
    if (reduceMotion() || duration <= Clock::Duration{0}) {
        animation.jump(to);
        if (widget) {
            widget->update();
        }
        return;
    }
    animation.start(to, now(), duration, easing);
    m_ticker.animate(widget, animation.end());
}

Appearance appearanceOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant forced = w->property(forcedAppearance);
        if (forced.isValid() && forced.toInt() != int(Appearance::unknown)) {
            return Appearance(forced.toInt());
        }
    }
    return KitEnvironment::current().appearance();
}

void forceAppearance(QWidget* widget, Appearance appearance)
{
    widget->setProperty(forcedAppearance, int(appearance));
    widget->update();
}
