// The kit's controls answer the keyboard as they answer the pointer: Space, Return and Enter act on
// the control that holds the focus.
#include "support/KitFixture.h"
#include "support/PickerSegments.h"

#include "ui/kit/FeatureControl.h"
#include "ui/kit/MacSegmentedPicker.h"
#include "ui/kit/SwitchToggle.h"
#include "ui/kit/Symbols.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct KeyCase
{
    const char* name;
    Qt::Key key;
};

class KitControlKeys : public KitFixture, public ::testing::WithParamInterface<KeyCase>
{
protected:
    // Focuses `control` in its shown window and presses the case's key on it.
    void press(QWidget& window, QWidget& control)
    {
        // A widget reports focus only while its window is active, so the window is shown and
        // activated before setFocus. A failed ASSERT returns from this helper alone, not from the
        // test that called it.
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        control.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control.hasFocus());
        QTest::keyClick(&control, GetParam().key);
    }
};

TEST_P(KitControlKeys, TheKeyTurnsASwitch)
{
    SwitchToggle toggle(QStringLiteral("Launch at login"));
    // The switch is its own window here, so it is passed in both roles.
    press(toggle, toggle);
    EXPECT_TRUE(toggle.isChecked());
}

TEST_P(KitControlKeys, TheKeyTurnsAFeatureToggleAndActsOnAnAction)
{
    QWidget window;
    FeatureControl toggle(QStringLiteral("Floating subtitles"), "pip.enter"_symbol, FeatureControl::Kind::toggle,
                          &window);
    FeatureControl action(QStringLiteral("Back"), "chevron.backward"_symbol, FeatureControl::Kind::action, &window);
    // Both children start at the window's origin; moving one keeps them from lying on top of each
    // other.
    action.move(50, 0);
    QSignalSpy toggled(&toggle, &QAbstractButton::clicked);
    QSignalSpy acted(&action, &QAbstractButton::clicked);
    press(window, toggle);
    EXPECT_EQ(toggled.size(), 1);
    // Siblings take their tab order from the order of creation, so Tab leads from the toggle to
    // the action.
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(action.hasFocus());
    QTest::keyClick(&action, GetParam().key);
    EXPECT_EQ(acted.size(), 1);
    EXPECT_FALSE(action.isCheckable()) << "an action never reads as a toggle";
}

TEST_P(KitControlKeys, TheKeyChoosesAPickersSegment)
{
    MacSegmentedPicker picker(
        QStringLiteral("Content"), {0, 1, 2},
        [](const QVariant& value) { return QStringLiteral("Value %1").arg(value.toInt()); }, 0);
    picker.resize(picker.sizeHint());
    QSignalSpy chosen(&picker, &MacSegmentedPicker::selectionChanged);
    // The picker starts on 0, so choosing the third segment is a real change and is signalled
    // once.
    press(picker, *segmentsOf(picker).at(2));
    EXPECT_EQ(picker.selection(), QVariant(2));
    EXPECT_EQ(chosen.size(), 1);
}

// The lambda turns each case's name into the test's suffix, so names must be unique and use only
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Keys, KitControlKeys,
                         ::testing::Values(KeyCase{"space", Qt::Key_Space}, KeyCase{"return", Qt::Key_Return},
                                           KeyCase{"enter", Qt::Key_Enter}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

} // namespace
