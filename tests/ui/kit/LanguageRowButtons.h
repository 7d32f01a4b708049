#pragma once

#include "support/FindWidget.h"
#include "ui/kit/LanguageList.h"

#include <QAbstractButton>

// A language row's buttons, found by their names as a user finds them on screen: the one that
// chooses the language, and the star (none where the row shows no star, or there is no row).
inline QAbstractButton* chooseButton(const LanguageOptionRow* row)
{
    return find<QAbstractButton>(row, QStringLiteral("chooseLanguage"));
}

inline QAbstractButton* starButton(const LanguageOptionRow* row)
{
    return find<QAbstractButton>(row, QStringLiteral("favoriteLanguage"));
}
