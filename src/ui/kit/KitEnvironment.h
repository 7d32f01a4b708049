#pragma once

#include "core/Clock.h"
#include "platform/AppearanceSource.h"
#include "ui/kit/Animation.h"
#include "ui/kit/FrameTicker.h"
#include "ui/kit/Palette.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

// Which of the two surface looks the controls draw: the translucent glass with tinted, responsive
// surfaces, or the older material with a thin border. Chosen at run time from what the running
// system draws, material where it draws no glass.
enum class GlassLook
{
    material,
    glass,
};

// What every painted control reads from its surroundings: the appearance, the accessibility
// switches, the surface look and the frame ticker. The composition root makes one and installs it;
// widgets repaint on changed(), so an appearance change recolours everything on screen in place.
class KitEnvironment : public QObject
{
    Q_OBJECT
public:
    // Throws std::invalid_argument without a source or a clock.
    KitEnvironment(std::shared_ptr<AppearanceSource> source, std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    ~KitEnvironment() override;

    // The installed environment. Throws std::logic_error when none is: the frames of a widget drawn
    // without one would run on a clock nobody chose (in a test, real time instead of virtual time).
    static KitEnvironment& current();
    // Makes this the environment every kit widget reads, until it is destroyed.
    void install();

    // The desktop's scheme; with no preference, the lightness of the application palette.
    Appearance appearance() const;
    bool reduceMotion() const { return m_source->reduceMotion(); }
    bool reduceTransparency() const { return m_source->reduceTransparency(); }
    bool increasedContrast() const { return m_source->increasedContrast(); }

    GlassLook glassLook() const { return m_source->prefersGlass() ? GlassLook::glass : GlassLook::material; }

    FrameTicker& ticker() { return m_ticker; }
    Clock::Duration now() const { return m_ticker.now(); }

    // Whether `widget` holds the keyboard focus and took it from the keyboard (Tab, Backtab, a
    // shortcut, or the window coming back to a control the keyboard had reached): the kit's focus
    // ring shows then. A control clicked, or given the focus by the program, shows none.
    bool showsFocusRing(const QWidget* widget) const;

    // Moves `animation` to `to` and repaints `widget` until it arrives; with reduce motion it
    // arrives at once.
    void animate(QWidget* widget, Animation& animation, double to, Clock::Duration duration, Easing easing);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<AppearanceSource> m_source;
    // The widget that took the focus from the keyboard last, while it keeps it.
    QPointer<QWidget> m_keyboardFocus;
    FrameTicker m_ticker;
};

// The appearance `widget` is drawn in: the one its nearest ancestor (or itself) forces through
// forceAppearance, else the environment's.
Appearance appearanceOf(const QWidget* widget);
// Draws `widget` and its children in `appearance` whatever the desktop's, as a dark popover on a
// light desktop; unknown lifts the forcing.
void forceAppearance(QWidget* widget, Appearance appearance);
