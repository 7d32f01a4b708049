#pragma once

#include "translation/TranslationDisplaySettings.h"
#include "translation/TranslationLine.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdlib>

inline TranslationLine lineOf(const QString& original, const QString& translated)
{
    TranslationLine line;
    line.id = QStringLiteral("s1");
    line.original = original;
    line.translated = translated;
    return line;
}

inline TranslationDisplaySettings settingsWith(TranslationDisplaySettings::Content content)
{
    TranslationDisplaySettings settings;
    settings.content = content;
    return settings;
}

// The smallest rectangle of `area` holding every pixel that differs from `background` by more than
// `tolerance` in a channel: the ink drawn there. Empty when nothing was drawn.
inline QRect inkBounds(const QImage& image, const QColor& background, const QRect& area, int tolerance = 40)
{
    QRect bounds;
    const QRect within = area.intersected(image.rect());
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - background.red()) > tolerance ||
                std::abs(pixel.green() - background.green()) > tolerance ||
                std::abs(pixel.blue() - background.blue()) > tolerance) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// The pixel of `area` farthest in lightness from `background`: the colour of the fullest ink.
inline QColor strongestInk(const QImage& image, const QColor& background, const QRect& area)
{
    QColor strongest = background;
    int distance = -1;
    const QRect within = area.intersected(image.rect());
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int d = std::abs(pixel.lightness() - background.lightness());
            if (d > distance) {
                distance = d;
                strongest = pixel;
            }
        }
    }
    return strongest;
}

// How many pixels of `image` are not fully transparent.
inline int coveredPixels(const QImage& image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            covered += image.pixelColor(x, y).alpha() > 0;
        }
    }
    return covered;
}
