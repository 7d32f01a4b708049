/*
 * Drives the floating bar through hover, menus, dictation and account changes, and checks when it
 * is expanded, drawn collapsed or visible. The model is started before a test touches the bar, and
 * guide settings are stored ahead of that start where a test needs them. Time moves only when a
 * test advances the virtual clock, so a collapse can be pinned to the millisecond. The running
 * count of presentations is compared with a snapshot taken in the test.
 */
#include "support/AppModelFixture.h"

#include "support/AppModelTesting.h"
#include "support/Emissions.h"

#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

class FloatingBarStateTest : public AppModelFixture
{
protected:
    void SetUp() override { start(); }
};

TEST_F(FloatingBarStateTest, CollapsesAQuarterSecondAfterThePointerLeaves)
{
    bar().setBarHovered(true);
    EXPECT_TRUE(bar().floatingBarExpanded());
    EXPECT_FALSE(bar().barCollapsed());
    // Starting and hovering may already have presented the bar, so the later checks count from
    // here rather than from zero.
    const int expanded = presentations;

    bar().setBarHovered(false);
    // 239 ms leaves the bar open and the next 1 ms closes it, so the delay is exactly 240 ms. The
    // collapse presents once, and nothing is presented while waiting.
    clock->advance(239ms);
    EXPECT_TRUE(bar().floatingBarExpanded());
    EXPECT_EQ(presentations, expanded);
    clock->advance(1ms);
    EXPECT_FALSE(bar().floatingBarExpanded());
    EXPECT_TRUE(bar().barCollapsed());
    EXPECT_EQ(presentations, expanded + 1);
}

TEST_F(FloatingBarStateTest, ThePointerComingBackInTimeKeepsTheBarOpen)
{
    bar().setBarHovered(true);
    bar().setBarHovered(false);
    clock->advance(200ms);
    // The pointer returns 40 ms before the collapse is due. The full second that follows would
    // expose a timer still running, and no sleeper may remain on the clock.
    bar().setBarHovered(true);
    clock->advance(1s);
    EXPECT_TRUE(bar().floatingBarExpanded());
    EXPECT_EQ(clock->pendingSleepers(), 0);
}

// Signed in, past both guides, so that a dictation starts at once.
class FloatingBarStateSignedIn : public AppModelFixture
{
public:
    void SetUp() override
    {
        // Both guide flags are stored before start(), so the model runs with them from the
        // beginning.
        settings->setValue(AppModel::productGuideKey.toString(), true);
        settings->setValue(AppModel::inputGuideKey(user), true);
        start();
        openStore();
    }
};

TEST_F(FloatingBarStateSignedIn, BarCollapsedFollowsTheHoverAndThePhase)
{
    // Records the getter's value at each signal. The initial true is not recorded, so the list
    // holds changes alone.
    Emissions<bool> collapsed(bar(), &FloatingBarState::barCollapsedChanged, [this] { return bar().barCollapsed(); });
    ASSERT_TRUE(bar().barCollapsed());

    bar().setBarHovered(true);
    EXPECT_EQ(collapsed.values, std::vector<bool>{false});
    // A dictation keeps the expanded bar expanded: nothing to announce.
    startListening();
    EXPECT_EQ(collapsed.values.size(), 1u);
    bar().setBarHovered(false);
    clock->advance(FloatingBarState::barCollapseDelay);
    // Listening, the bar stays drawn open although it no longer is expanded.
    EXPECT_FALSE(bar().floatingBarExpanded());
    EXPECT_EQ(collapsed.values.size(), 1u);

    // The hover is already gone, so ending the dictation removes the last reason to draw the bar
    // open, and the second change is announced.
    session().resetDictation();
    EXPECT_EQ(collapsed.values, (std::vector<bool>{false, true}));
    EXPECT_TRUE(collapsed.firedOnlyOnChanges());
}

// The name becomes the test's suffix; the flag picks the menu calls or the popover calls.
struct Holder
{
    const char* name;
    bool menu;
};

class FloatingBarStateHolder : public FloatingBarStateTest, public ::testing::WithParamInterface<Holder>
{
};

// An open menu or popover of the bar holds it open; once it closes and the hover is looked at
// again, the bar collapses as usual.
TEST_P(FloatingBarStateHolder, AnOpenMenuOrPopoverHoldsTheBar)
{
    // Opening and closing must pass the same id, or the close would not match the open menu.
    constexpr quintptr menu = 0x5eed;
    bar().setBarHovered(true);
    if (GetParam().menu) {
        bar().barMenuOpened(menu);
    } else {
        bar().setBarPopoverPresented(true);
    }
    // The pointer leaves only after the menu or popover is open, because a menu opened without
    // hover does not count as the bar's.
    bar().setBarHovered(false);
    clock->advance(10s);
    EXPECT_TRUE(bar().floatingBarExpanded());

    if (GetParam().menu) {
        EXPECT_TRUE(bar().barMenuClosed(menu));
        // Passing the unchanged hover, still false, makes the bar look again and begin its
        // collapse delay. Closing the popover needs no such call.
        bar().setBarHovered(bar().barHovered());
    } else {
        bar().setBarPopoverPresented(false);
    }
    clock->advance(FloatingBarState::barCollapseDelay);
    EXPECT_FALSE(bar().floatingBarExpanded());
}

INSTANTIATE_TEST_SUITE_P(Holders, FloatingBarStateHolder,
                         ::testing::Values(Holder{"menu", true}, Holder{"popover", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FloatingBarStateTest, AMenuOpenedWhileTheBarIsNotHoveredIsNotTheBars)
{
    bar().barMenuOpened(1);
    EXPECT_FALSE(bar().barMenuClosed(1));
}

// The bar is on screen only for a signed-in user past the guide, with neither journey open, the bar
// wanted and no translation session active.
struct BarVisibility
{
    const char* name;
    // Runs once the bar is known to be visible, so a hidden result comes from this step alone.
    std::function<void(AppModelFixture&)> arrange;
    bool visible;
};

class FloatingBarStateVisibility : public AppModelFixture, public ::testing::WithParamInterface<BarVisibility>
{
};

TEST_P(FloatingBarStateVisibility, FollowsTheAccountTheJourneysAndTheTranslation)
{
    settings->setValue(QStringLiteral("product.guide.v1"), true);
    settings->setValue(AppModel::inputGuideKey(user), true);
    start();
    openStore();
    ASSERT_TRUE(bar().barVisible());
    const int before = presentations;

    GetParam().arrange(*this);

    EXPECT_EQ(bar().barVisible(), GetParam().visible);
    if (!GetParam().visible) {
        // The presentation may arrive later than the state change, so the test waits for it. The
        // case that stays visible changes nothing and expects no presentation.
        EXPECT_TRUE(settle([&] { return presentations > before; })) << "the shell hears of the change";
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, FloatingBarStateVisibility,
    ::testing::Values(
        BarVisibility{"shown", [](AppModelFixture&) {}, true},
        BarVisibility{"signedOut", [](AppModelFixture& t) { t.model->account()->resetAccount(); }, false},
        BarVisibility{"guideNotCompleted",
                      [](AppModelFixture& t) {
                          t.settings->remove(AppModel::inputGuideKey(t.user));
                          // Keeps the bar wanted, so the missing guide flag is what hides it.
                          t.bar().setShowBar(true);
                      },
                      false},
        BarVisibility{"tour",
                      [](AppModelFixture& t) { AppModelTesting::placeProductJourney(*t.model, ProductJourney{}); },
                      false},
        BarVisibility{"guide", [](AppModelFixture& t) { AppModelTesting::placeInputJourney(*t.model, InputJourney{}); },
                      false},
        BarVisibility{"notWanted", [](AppModelFixture& t) { t.bar().setShowBar(false); }, false},
        BarVisibility{"translating", [](AppModelFixture& t) { ASSERT_TRUE(t.startTranslation()); }, false}),
    [](const auto& info) { return std::string(info.param.name); });
