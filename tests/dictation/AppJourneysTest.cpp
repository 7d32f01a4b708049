/*
 * Moves the input guide and the product tour through the controls of AppJourneys and checks where
 * each one ends up on the model. A test places a journey directly through AppModelTesting, calls a
 * control and compares the complete journey value, so an unexpected change to a flag fails just
 * like a wrong step. Readiness is withdrawn or restored through the fake microphone permission
 * plus a refresh, and time passes through the fixture's clock. Order matters: losing readiness
 * moves the guide by itself, so a journey is placed first and the permission withdrawn afterwards.
 */
#include "dictation/AppJourneys.h"

#include "support/AppModelFixture.h"
#include "support/AppModelTesting.h"
#include "support/AwaitTask.h"
#include "support/FakeMicrophonePermission.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>

#include <functional>
#include <string>

using namespace std::chrono_literals;
using GuideStep = InputJourney::Step;
using Page = ProductJourney::Page;
using Demo = ProductJourney::Demo;
using Interest = ProductJourney::Interest;

// A signed-in user with every input permission: the guide and the tour are placed by each test.
class AppJourneysTest : public AppModelFixture
{
public:
    void SetUp() override
    {
        // Written before start(), so that the model finds the tour already ended. The tour tests
        // expect this same key to become true when a tour ends.
        settings->setValue(QStringLiteral("product.guide.v1"), true);
        start();
        openStore();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so each test can
        // rely on an open store and on readiness without checking them again.
        ASSERT_EQ(model->account()->userID(), user);
        ASSERT_TRUE(model->inputPermissionsReady());
    }

    // The pointer is dereferenced unchecked, so this may be called only after start() has created
    // the model.
    AppJourneys& journeys() const { return *model->journeys(); }

    // Changing the fake alone does not reach the model; the awaited refresh carries the new value
    // over. The closing check compares readiness as a whole, so passing true works only while the
    // other input permissions are granted. A failed ASSERT leaves this helper only, and the
    // calling test goes on.
    void allowMicrophone(bool allowed)
    {
        microphonePermission->authorized = allowed;
        awaitTask(model->refreshPermissions());
        ASSERT_EQ(model->inputPermissionsReady(), allowed);
    }
};

// Continue, step by step: whether it may be pressed and where it leads.
struct ContinueCase
{
    // Becomes the suffix of the test's name, so it must be unique within the suite and made of
    // letters and digits.
    const char* name;
    InputJourney journey;
    // False takes the microphone away after the journey has been placed; true leaves the
    // permissions as SetUp found them.
    bool ready;
    // The expected answer of inputJourneyCanContinue(). When it is false, the next step is not
    // looked at, because the journey must stay as it was.
    bool allowed;
    // Where Continue leads; none: the guide has ended.
    std::optional<GuideStep> next;
};

class AppJourneysContinue : public AppJourneysTest, public ::testing::WithParamInterface<ContinueCase>
{
};

// Each row ends in one of three ways: refused with the journey untouched, moved on to the next
// step, or ended with the guide marked as completed.
TEST_P(AppJourneysContinue, FollowsTheStepsCondition)
{
    const ContinueCase& c = GetParam();
    AppModelTesting::placeInputJourney(*model, c.journey);
    if (!c.ready) {
        allowMicrophone(false);
    }
    // Guards the table itself: a row may be unready only at a step that survives the loss of
    // readiness, which holds for the overview and the permissions. A later step would already have
    // been sent back, and Continue would be tested from the wrong place.
    ASSERT_EQ(model->inputJourney()->step, c.journey.step) << "a lost readiness does not move this step";
    EXPECT_EQ(journeys().inputJourneyCanContinue(), c.allowed);

    // Called even where Continue is not allowed, so that the refusal is proved in the action as
    // well as in the published answer.
    journeys().advanceInputJourney();

    if (!c.allowed) {
        EXPECT_EQ(model->inputJourney(), c.journey) << "refused: nothing moves";
    } else if (c.next) {
        ASSERT_TRUE(model->inputJourney().has_value());
        // Only the step is replaced in the copy, so the two flags must survive the move:
        // {shortcut, true, false} has to become {practice, true, false}.
        InputJourney expected = c.journey;
        expected.step = *c.next;
        EXPECT_EQ(model->inputJourney(), expected);
    } else {
        EXPECT_EQ(model->inputJourney(), std::nullopt);
        EXPECT_TRUE(model->inputGuideCompleted());
    }
}

// Each condition belongs to one step. Readiness holds back the permissions but not the overview,
// which leads to them anyway. The first flag holds back the shortcut step and the second the
// practice step: {practice, true, false} is refused, while {practice, true, true} goes on to the
// completion.
INSTANTIATE_TEST_SUITE_P(
    Steps, AppJourneysContinue,
    ::testing::Values(
        ContinueCase{"overviewReady", {GuideStep::overview, false, false}, true, true, GuideStep::permissions},
        ContinueCase{"overviewNotReady", {GuideStep::overview, false, false}, false, true, GuideStep::permissions},
        ContinueCase{"permissionsReady", {GuideStep::permissions, false, false}, true, true, GuideStep::language},
        ContinueCase{"permissionsNotReady", {GuideStep::permissions, false, false}, false, false, {}},
        ContinueCase{"language", {GuideStep::language, false, false}, true, true, GuideStep::shortcut},
        ContinueCase{"shortcutUndetected", {GuideStep::shortcut, false, false}, true, false, {}},
        ContinueCase{"shortcutDetected", {GuideStep::shortcut, true, false}, true, true, GuideStep::practice},
        ContinueCase{"practiceUnpractised", {GuideStep::practice, true, false}, true, false, {}},
        ContinueCase{"practised", {GuideStep::practice, true, true}, true, true, GuideStep::complete},
        ContinueCase{"complete", {GuideStep::complete, true, true}, true, true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The published answer follows the journey, the readiness and the dictation, each announced once.
TEST_F(AppJourneysTest, CanContinueIsPublishedAsItChanges)
{
    // Created before the guide is placed, so that the first change, from no guide to a step that
    // may continue, is counted too.
    QSignalSpy changed(&journeys(), &AppJourneys::inputJourneyCanContinueChanged);
    EXPECT_FALSE(journeys().inputJourneyCanContinue()) << "no guide";
    AppModelTesting::placeInputJourney(*model, InputJourney{GuideStep::permissions, false, false});
    EXPECT_TRUE(journeys().inputJourneyCanContinue());
    allowMicrophone(false);
    EXPECT_FALSE(journeys().inputJourneyCanContinue());
    allowMicrophone(true);
    EXPECT_TRUE(journeys().inputJourneyCanContinue());
    // Three changes: true when the guide appears, false when the microphone is lost, true when it
    // returns. A repeated announcement of an unchanged answer would raise the count.
    EXPECT_EQ(changed.count(), 3);

    startListening();
    EXPECT_FALSE(journeys().inputJourneyCanContinue()) << "nothing acts while a dictation runs";
    // Taken alone, each of these would change the journey: on to the language, back to the
    // overview, ahead to the completion, or away altogether. One comparison after all four
    // therefore shows that the running dictation blocked them.
    journeys().advanceInputJourney();
    journeys().stepBackInputJourney();
    journeys().skipToInputJourneyEnd();
    journeys().closeInputJourney();
    EXPECT_EQ(model->inputJourney(), (InputJourney{GuideStep::permissions, false, false}));
    // Ending the dictation is enough to make the answer true again; neither the journey nor the
    // permissions are touched.
    session().resetDictation();
    EXPECT_TRUE(journeys().inputJourneyCanContinue());
}

// Back goes one step back; from the overview it closes the guide onto the translation page.
TEST_F(AppJourneysTest, BackWalksBackAndClosesFromTheOverview)
{
    AppModelTesting::placeInputJourney(*model, InputJourney{GuideStep::complete, true, true});
    // Starts one below the completion and counts down, so it depends on the steps having
    // consecutive values in guide order. The flags stay true throughout, since going back does not
    // undo a detection or a practice.
    for (int step = int(GuideStep::practice); step >= int(GuideStep::overview); --step) {
        journeys().stepBackInputJourney();
        ASSERT_TRUE(model->inputJourney().has_value());
        EXPECT_EQ(model->inputJourney(), (InputJourney{GuideStep(step), true, true}));
    }
    // Another page is chosen first, so that the translation page found later must come from
    // closing the guide. The presentations are counted after this call, which keeps any caused by
    // setPage() out of the comparison.
    model->setPage(AppModel::Page::home);
    const int before = presentations;

    journeys().stepBackInputJourney();

    EXPECT_EQ(model->inputJourney(), std::nullopt);
    EXPECT_EQ(model->page(), AppModel::Page::translation);
    EXPECT_GT(presentations, before) << "the bar may show again";
    EXPECT_FALSE(model->inputGuideCompleted()) << "closing is not completing";
}

// "Try later" goes straight to the completion step, which Continue then ends.
TEST_F(AppJourneysTest, TryLaterLeadsToTheCompletion)
{
    AppModelTesting::placeInputJourney(*model, InputJourney{GuideStep::practice, true, false});
    journeys().skipToInputJourneyEnd();
    // The last flag stays false, because skipping does not count as practising. The completion
    // step does not ask for it, so Continue still ends the guide.
    EXPECT_EQ(model->inputJourney(), (InputJourney{GuideStep::complete, true, false}));
    journeys().advanceInputJourney();
    EXPECT_EQ(model->inputJourney(), std::nullopt);
    EXPECT_TRUE(model->inputGuideCompleted());
}

// Losing readiness past the permissions sends the guide back to them; the overview and the
// permissions themselves stay.
class AppJourneysLostReadiness : public AppJourneysTest, public ::testing::WithParamInterface<GuideStep>
{
};

// Only the step may change. A journey at {practice, true, true} becomes {permissions, true, true},
// so what was already detected and practised is kept for the way forward.
TEST_P(AppJourneysLostReadiness, ReturnsToThePermissionsPastThem)
{
    const GuideStep step = GetParam();
    AppModelTesting::placeInputJourney(*model, InputJourney{step, true, true});
    allowMicrophone(false);
    const GuideStep expected = step == GuideStep::overview ? GuideStep::overview : GuideStep::permissions;
    EXPECT_EQ(model->inputJourney(), (InputJourney{expected, true, true}));
}

// Takes its values from InputJourney::allSteps, so a step added there is tested without a new row
// and is expected to fall back to the permissions.
INSTANTIATE_TEST_SUITE_P(Steps, AppJourneysLostReadiness, ::testing::ValuesIn(InputJourney::allSteps),
                         [](const auto& info) { return std::to_string(int(info.param)); });

// A new shortcut chosen at the shortcut step has not been detected yet; elsewhere nothing changes.
TEST_F(AppJourneysTest, ANewShortcutAtTheShortcutStepIsUndetected)
{
    // At the practice step the detection flag has to survive the new choice, although the shortcut
    // it was detected with is no longer the chosen one.
    AppModelTesting::placeInputJourney(*model, InputJourney{GuideStep::practice, true, false});
    session().setShortcutChoice(ShortcutChoice::rightOption);
    EXPECT_EQ(model->inputJourney(), (InputJourney{GuideStep::practice, true, false}));

    AppModelTesting::placeInputJourney(*model, InputJourney{GuideStep::shortcut, true, false});
    // Differs from the choice made above, so that this call is a real change and not a repetition
    // of the current shortcut.
    session().setShortcutChoice(ShortcutChoice::controlOption);
    EXPECT_EQ(model->inputJourney(), (InputJourney{GuideStep::shortcut, false, false}));
}

// While watched, the permissions are refreshed at once and then every 0.75 s; unwatched, no sleep is
// left behind and nothing is refreshed any more.
TEST_F(AppJourneysTest, ThePermissionWatchRefreshesOnTheClockUntilItEnds)
{
    // Taken as a baseline because other sleeps may already be pending; the end of the watch is
    // recognised by the return to this number, not to zero.
    const int sleepers = clock->pendingSleepers();
    // Changed without a refresh, so the model can learn of it only from the watch.
    microphonePermission->authorized = false;
    journeys().setPermissionWatch(true);
    ASSERT_TRUE(serveUntil([this] { return !model->microphoneAllowed(); })) << "refreshed at once";

    microphonePermission->authorized = true;
    // One millisecond short of the interval; the next advance completes it, 749 + 1 = 750. Pending
    // events are processed in between, so that a refresh coming too early would have its chance to
    // show.
    clock->advance(749ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->microphoneAllowed());
    clock->advance(1ms);
    EXPECT_TRUE(serveUntil([this] { return model->microphoneAllowed(); })) << "refreshed at 0.75 s";

    journeys().setPermissionWatch(false);
    EXPECT_FALSE(journeys().permissionWatch());
    // The pending sleep goes away only once events have been served, so this waits for it before
    // the clock moves again.
    ASSERT_TRUE(serveUntil([&] { return clock->pendingSleepers() == sleepers; }));
    microphonePermission->authorized = false;
    // Five seconds would cover six intervals of 750 ms, so a watch still running would have
    // noticed the withdrawn permission. The model keeps its last known value instead.
    clock->advance(5s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->microphoneAllowed());
}

// The tour's controls, from a position to the next one; none: the tour has ended for good.
struct TourCase
{
    const char* name;
    ProductJourney from;
    // A callable rather than an enumerator, so that a row can pass an argument to its control,
    // such as the interest or the demo.
    std::function<void(AppJourneys&)> act;
    std::optional<ProductJourney> to;
};

class AppJourneysTour : public AppJourneysTest, public ::testing::WithParamInterface<TourCase>
{
};

TEST_P(AppJourneysTour, MovesTheTour)
{
    const TourCase& c = GetParam();
    // SetUp has set this key to true. Left in place, it would make a tour that never recorded its
    // end look finished.
    settings->remove(QStringLiteral("product.guide.v1"));
    AppModelTesting::placeProductJourney(*model, c.from);

    c.act(journeys());

    EXPECT_EQ(model->productJourney(), c.to);
    // A missing key reads as false, so for a tour that goes on this also holds when nothing has
    // been written.
    EXPECT_EQ(settings->value(QStringLiteral("product.guide.v1")).toBool(), !c.to.has_value());
}

// The last field of a position separates a first tour from a replay. Skipping from the interests
// leads to the ready page when it is false and ends the tour when it is true. The demo is carried
// along where a control does not choose one: back from ready with read returns to explore with
// read.
INSTANTIATE_TEST_SUITE_P(Controls, AppJourneysTour,
                         ::testing::Values(TourCase{"nextFromWelcome",
                                                    {Page::welcome, Demo::interpretation, false},
                                                    [](AppJourneys& j) { j.advanceProductJourney(); },
                                                    ProductJourney{Page::interests, Demo::interpretation, false}},
                                           TourCase{"nextThroughTheDemos",
                                                    {Page::explore, Demo::appAudio, false},
                                                    [](AppJourneys& j) { j.advanceProductJourney(); },
                                                    ProductJourney{Page::explore, Demo::video, false}},
                                           TourCase{"nextOnReadyEnds",
                                                    {Page::ready, Demo::read, false},
                                                    [](AppJourneys& j) { j.advanceProductJourney(); },
                                                    std::nullopt},
                                           TourCase{"backFromReady",
                                                    {Page::ready, Demo::read, false},
                                                    [](AppJourneys& j) { j.stepBackProductJourney(); },
                                                    ProductJourney{Page::explore, Demo::read, false}},
                                           TourCase{"skipToReady",
                                                    {Page::interests, Demo::interpretation, false},
                                                    [](AppJourneys& j) { j.skipProductJourney(); },
                                                    ProductJourney{Page::ready, Demo::interpretation, false}},
                                           TourCase{"skipEndsAReplay",
                                                    {Page::interests, Demo::interpretation, true},
                                                    [](AppJourneys& j) { j.skipProductJourney(); },
                                                    std::nullopt},
                                           TourCase{"interestOpensItsFirstDemo",
                                                    {Page::interests, Demo::interpretation, true},
                                                    [](AppJourneys& j) { j.chooseProductInterest(Interest::keyboard); },
                                                    ProductJourney{Page::explore, Demo::speak, true}},
                                           TourCase{"pickADemo",
                                                    {Page::explore, Demo::interpretation, false},
                                                    [](AppJourneys& j) { j.showProductDemo(Demo::conversation); },
                                                    ProductJourney{Page::explore, Demo::conversation, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a tour, its controls bring none back.
TEST_F(AppJourneysTest, TheTourControlsDoNothingWithoutATour)
{
    // No journey has been placed and SetUp marked the tour as ended, so a journey found at the end
    // could come only from one of these calls.
    journeys().advanceProductJourney();
    journeys().stepBackProductJourney();
    journeys().chooseProductInterest(Interest::videos);
    journeys().showProductDemo(Demo::video);
    journeys().skipProductJourney();
    EXPECT_EQ(model->productJourney(), std::nullopt);
}
