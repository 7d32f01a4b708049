#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The three shortcuts that start voice input. The raw values are the names stored in the settings.
enum class ShortcutChoice
{
    // Control and Alt held together (either side of each); the default.
    controlOption,
    // The Fn key, where the keyboard reports it at all.
    fn,
    // The right Alt key alone; the left one does not start anything.
    rightOption,
};

inline constexpr std::array<ShortcutChoice, 3> allShortcutChoices{ShortcutChoice::controlOption, ShortcutChoice::fn,
                                                                  ShortcutChoice::rightOption};

// "controlOption", "fn", "rightOption".
QString rawValue(ShortcutChoice choice);

// Exactly one of the three raw values; anything else gives none.
std::optional<ShortcutChoice> shortcutChoiceFromRawValue(QStringView raw);
