#pragma once

#include "core/TranslationMode.h"
#include "ui/kit/Palette.h"

#include <QColor>
#include <QString>

// How every screen that names a translation mode shows it: the mode's title, its symbol and the
// tint of its tile, for one appearance.
struct TranslationModeLook
{
    QString title;
    QString symbol;
    QColor tint;

    static TranslationModeLook of(TranslationMode mode, Appearance appearance);
};
