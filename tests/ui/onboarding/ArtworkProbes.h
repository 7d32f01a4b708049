#pragma once

#include "support/VirtualClock.h"
#include "ui/onboarding/OnboardingPalette.h"

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <cstdlib>

// The onboarding's page colour in light or dark: what its screenshots are taken on.
inline QColor onboardingBackground(bool dark)
{
    return OnboardingPalette::background(dark ? Appearance::dark : Appearance::light);
}

// Counts the paints a widget receives.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

// Tells the artworks that the application is active, or not, as the desktop does when its windows
// gain or lose the focus.
inline void setApplicationActive(bool active)
{
    emit qGuiApp->applicationStateChanged(active ? Qt::ApplicationActive : Qt::ApplicationInactive);
}

// Shows `widget` as a window on screen, in an application that counts as active: an artwork's scene
// is active once the window is exposed.
inline bool showActive(QWidget& widget)
{
    setApplicationActive(true);
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

// Moves virtual time on in 1 ms steps, letting each repaint happen.
inline void passVirtualTime(VirtualClock& clock, std::chrono::milliseconds span)
{
    using namespace std::chrono_literals;
    for (auto passed = 0ms; passed < span; passed += 1ms) {
        clock.advance(1ms);
        QCoreApplication::processEvents();
    }
}

// `widget` as it paints now (after the pending events), over the opaque `background`.
inline QImage renderOver(QWidget& widget, const QColor& background)
{
    QCoreApplication::processEvents();
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The pixels of two images of one size that differ by more than 2 in some channel.
inline int differingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                std::abs(qBlue(p) - qBlue(q)) > 2) {
                ++count;
            }
        }
    }
    return count;
}
