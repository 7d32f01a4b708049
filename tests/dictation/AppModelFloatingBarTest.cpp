/*
 * Drives the floating bar of an AppModel with a hand-advanced clock and checks when it expands,
 * when it collapses and whether it is on screen at all. The hover tests start the model in SetUp,
 * then alternate setBarHovered with clock advances and read floatingBarExpanded. The holder tests
 * add an open menu or popover, which outlasts the hover. The visibility tests start the model in
 * their own body, after storing the guide settings. The fixture's presentations counter shows
 * whether a change was passed on.
 */
#include "support/AppModelFixture.h"

#include "support/AppModelTesting.h"

#include <functional>
#include <string>

using namespace std::chrono_literals;

class AppModelFloatingBar : public AppModelFixture
{
protected:
    void SetUp() override { start(); }
};

TEST_F(AppModelFloatingBar, CollapsesAQuarterSecondAfterThePointerLeaves)
{
    model->setBarHovered(true);
    EXPECT_TRUE(model->floatingBarExpanded());
    EXPECT_FALSE(model->barCollapsed());
    const int expanded = presentations;

    model->setBarHovered(false);
    // One millisecond short of the 240 ms delay, so the bar is still open and nothing new was
    // presented. The next 1 ms reaches the limit and has to cause exactly one presentation.
    clock->advance(239ms);
    EXPECT_TRUE(model->floatingBarExpanded());
    EXPECT_EQ(presentations, expanded);
    clock->advance(1ms);
    EXPECT_FALSE(model->floatingBarExpanded());
    EXPECT_TRUE(model->barCollapsed());
    EXPECT_EQ(presentations, expanded + 1);
}

TEST_F(AppModelFloatingBar, ThePointerComingBackInTimeKeepsTheBarOpen)
{
    model->setBarHovered(true);
    model->setBarHovered(false);
    clock->advance(200ms);
    model->setBarHovered(true);
    clock->advance(1s);
    EXPECT_TRUE(model->floatingBarExpanded());
    // No sleeper left on the clock means that no collapse is still waiting to strike later, even
    // though the total of 1200 ms is far past the delay.
    EXPECT_EQ(clock->pendingSleepers(), 0);
}

struct Holder
{
    const char* name;
    bool menu;
};

class AppModelBarHolder : public AppModelFloatingBar, public ::testing::WithParamInterface<Holder>
{
};

// An open menu or popover of the bar holds it open; once it closes and the hover is looked at
// again, the bar collapses as usual.
TEST_P(AppModelBarHolder, AnOpenMenuOrPopoverHoldsTheBar)
{
    constexpr quintptr menu = 0x5eed;
    model->setBarHovered(true);
    if (GetParam().menu) {
        model->barMenuOpened(menu);
    } else {
        model->setBarPopoverPresented(true);
    }
    model->setBarHovered(false);
    // Far longer than the collapse delay, so only the open menu or popover can explain a bar that
    // is still expanded.
    clock->advance(10s);
    EXPECT_TRUE(model->floatingBarExpanded());

    if (GetParam().menu) {
        EXPECT_TRUE(model->barMenuClosed(menu));
        // Hands the model its own hover value so that it looks at it again and the collapse delay
        // runs from here. The popover branch needs no such call.
        model->setBarHovered(model->barHovered());
    } else {
        model->setBarPopoverPresented(false);
    }
    clock->advance(AppModel::barCollapseDelay);
    EXPECT_FALSE(model->floatingBarExpanded());
}

INSTANTIATE_TEST_SUITE_P(Holders, AppModelBarHolder, ::testing::Values(Holder{"menu", true}, Holder{"popover", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppModelFloatingBar, AMenuOpenedWhileTheBarIsNotHoveredIsNotTheBars)
{
    model->barMenuOpened(1);
    // The result tells whether the closed menu counted as one of the bar's. Opened without a hover
    // it did not, whereas the hovered case above returns true.
    EXPECT_FALSE(model->barMenuClosed(1));
}

// The bar is on screen only for a signed-in user past the guide, with neither journey open, the bar
// wanted and no translation session active.
struct BarVisibility
{
    const char* name;
    // Runs on a bar that is already visible, so a case only has to take away one condition.
    std::function<void(AppModelFixture&)> arrange;
    bool visible;
};

class AppModelBarVisibility : public AppModelFixture, public ::testing::WithParamInterface<BarVisibility>
{
};

TEST_P(AppModelBarVisibility, FollowsTheAccountTheJourneysAndTheTranslation)
{
    settings->setValue(QStringLiteral("product.guide.v1"), true);
    settings->setValue(AppModel::inputGuideKey(user), true);
    start();
    openStore();
    ASSERT_TRUE(model->barVisible());
    const int before = presentations;

    GetParam().arrange(*this);

    EXPECT_EQ(model->barVisible(), GetParam().visible);
    if (!GetParam().visible) {
        // Waits instead of comparing at once, as the presentation may follow the change later. The
        // "shown" case changes nothing and is left out.
        EXPECT_TRUE(settle([&] { return presentations > before; })) << "the shell hears of the change";
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, AppModelBarVisibility,
    ::testing::Values(
        BarVisibility{"shown", [](AppModelFixture&) {}, true},
        BarVisibility{"signedOut", [](AppModelFixture& t) { t.model->account()->resetAccount(); }, false},
        BarVisibility{"guideNotCompleted",
                      [](AppModelFixture& t) {
                          // QSettings has no change signal, so removing the key goes unnoticed by
                          // itself. The setShowBar call keeps the bar wanted and gives the model
                          // an occasion to look again.
                          t.settings->remove(AppModel::inputGuideKey(t.user));
                          t.model->setShowBar(true);
                      },
                      false},
        BarVisibility{"tour",
                      [](AppModelFixture& t) { AppModelTesting::placeProductJourney(*t.model, ProductJourney{}); },
                      false},
        BarVisibility{"guide", [](AppModelFixture& t) { AppModelTesting::placeInputJourney(*t.model, InputJourney{}); },
                      false},
        BarVisibility{"notWanted", [](AppModelFixture& t) { t.model->setShowBar(false); }, false},
        BarVisibility{"translating", [](AppModelFixture& t) { ASSERT_TRUE(t.startTranslation()); }, false}),
    [](const auto& info) { return std::string(info.param.name); });
