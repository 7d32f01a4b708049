/*
 * Fills the widget with a vertical gradient chosen by the appearance read at each paint, so a
 * scheme change needs a repaint and no stored state.
 */
#include "ui/onboarding/BridgeWelcomeBackground.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/onboarding/OnboardingPalette.h"

#include <QLinearGradient>
#include <QPainter>

BridgeWelcomeBackground::BridgeWelcomeBackground(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QString());
    // Qt skips erasing the background with this set, so paintEvent must cover the entire rect;
    // pixels left out could show stale content.
    setAttribute(Qt::WA_OpaquePaintEvent);
    KitPainting::followEnvironment(this);
}

void BridgeWelcomeBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, height()));
    if (appearanceOf(this) == Appearance::dark) {
        gradient.setColorAt(0, QColor::fromRgbF(0.06f, 0.09f, 0.15f));
        gradient.setColorAt(1, OnboardingPalette::background(Appearance::dark));
    } else {
        gradient.setColorAt(0, QColor::fromRgbF(0.94f, 0.97f, 1.0f));
        gradient.setColorAt(0.5, Qt::white);
        gradient.setColorAt(1, Qt::white);
    }
    painter.fillRect(rect(), gradient);
}
