#pragma once

#include "support/PixelProbe.h"

#include "ui/kit/ActionButton.h"
#include "ui/kit/KitEnvironment.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// What a user sees of an action button besides its label: its kind (the prominent capsule filled
// with the action tint, or the plain one), the symbol before its label or in its place, and whether
// the plain kind draws its label in the accent colour.
struct ActionButtonLook
{
    static ActionButtonLook plain(const QString& leadingSymbol = QString())
    {
        return {false, leadingSymbol, false, QString()};
    }
    static ActionButtonLook prominent(const QString& leadingSymbol = QString())
    {
        return {true, leadingSymbol, false, QString()};
    }
    // The plain kind with its label in the accent colour.
    static ActionButtonLook accentLabelled(const QString& leadingSymbol = QString())
    {
        return {false, leadingSymbol, true, QString()};
    }
    // A plain button showing `symbol` in place of its label.
    static ActionButtonLook plainSymbol(const QString& symbol) { return {false, QString(), false, symbol}; }

    bool isProminent = false;
    QString leadingSymbol;
    bool accentLabel = false;
    QString symbol;
};

// Whether `button` is drawn, pixel for pixel, as an action button of `look` with the same label,
// size, enabled state and appearance draws itself.
inline ::testing::AssertionResult drawnAs(ActionButton& button, const ActionButtonLook& look)
{
    ActionButton reference(button.text(), look.isProminent);
    reference.setLeadingSymbol(look.leadingSymbol);
    reference.setAccentLabel(look.accentLabel);
    reference.setSymbol(look.symbol);
    reference.setEnabled(button.isEnabled());
    reference.resize(button.size());
    forceAppearance(&reference, appearanceOf(&button));
    const QImage drawn = drawnAlone(button);
    const QImage expected = drawnAlone(reference);
    int differing = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            differing += drawn.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\"" << button.text().toStdString() << "\" differs in " << differing
                                         << " pixels from a " << (look.isProminent ? "prominent" : "plain")
                                         << " button with leading symbol \"" << look.leadingSymbol.toStdString() << "\""
                                         << (look.accentLabel ? " and an accent label" : "") << " showing \""
                                         << look.symbol.toStdString() << "\"";
}

// Which of `symbols` the `prominent` button `button` is drawn with before its label; empty when it
// is drawn with none of them.
inline QString drawnLeadingSymbol(ActionButton& button, bool prominent, const QStringList& symbols)
{
    for (const QString& symbol : symbols) {
        if (drawnAs(button, prominent ? ActionButtonLook::prominent(symbol) : ActionButtonLook::plain(symbol))) {
            return symbol;
        }
    }
    return QString();
}
