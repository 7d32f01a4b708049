#pragma once

#include "platform/AppearanceSource.h"

#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

// Renders `widget` (laid out at its current size, one image pixel per logical pixel) over
// `background` and writes it as <name>.png into $QUIBREL_SCREENSHOTS, or ./screenshots of the
// test's working folder, so that a person can look at it. Returns the image for probing pixels.
QImage takeScreenshot(QWidget& widget, const QString& name, const QColor& background);

struct LightAndDark
{
    QImage light;
    QImage dark;
};

// The same in the light and in the dark scheme (<name>-light.png, <name>-dark.png), switched through
// `source`, with the background that `background` gives for each. The source is left as it was.
template <typename Background>
LightAndDark screenshotsInLightAndDark(QWidget& widget, FixedAppearanceSource& source, const QString& name,
                                       Background background)
{
    const auto before = source.colorScheme();
    LightAndDark shots;
    source.setColorScheme(AppearanceSource::ColorScheme::light);
    shots.light = takeScreenshot(widget, name + QStringLiteral("-light"), background(false));
    source.setColorScheme(AppearanceSource::ColorScheme::dark);
    shots.dark = takeScreenshot(widget, name + QStringLiteral("-dark"), background(true));
    source.setColorScheme(before);
    return shots;
}
