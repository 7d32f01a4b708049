/*
 * Compares shortcut labels with the exact text expected on a Linux desktop, through a table of
 * choices and one fixed chord.
 */
#include "ui/kit/ShortcutLabels.h"

#include <gtest/gtest.h>

namespace {

struct ShortcutCase
{
    ShortcutChoice choice;
    const char* label;
};

class ShortcutLabelsTest : public testing::TestWithParam<ShortcutCase>
{
};

// Each shortcut reads as a Linux desktop writes its keys.
TEST_P(ShortcutLabelsTest, NamesTheKeysAsTheDesktopWritesThem)
{
    EXPECT_EQ(ShortcutLabels::label(GetParam().choice), QString::fromUtf8(GetParam().label));
}

// A choice is tested only through a row here, so a new one needs its own.
INSTANTIATE_TEST_SUITE_P(EveryChoice, ShortcutLabelsTest,
                         testing::Values(ShortcutCase{ShortcutChoice::controlOption, "Ctrl+Alt"},
                                         ShortcutCase{ShortcutChoice::fn, "Fn"},
                                         ShortcutCase{ShortcutChoice::rightOption, "Right Alt"}));

TEST(ShortcutLabels, TheTranslateChordNamesSuperForTheLogoKey)
{
    // Compared as a whole, so the order of the modifiers counts too.
    EXPECT_EQ(ShortcutLabels::translateChord(), QStringLiteral("Ctrl+Alt+Super+T"));
}

} // namespace
