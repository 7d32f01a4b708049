/*
 * Drives AppUpdates through a fake update framework and checks the phases, texts and answers that
 * come out. The fixture supplies a factory for the fake, a virtual clock and a recorder for opened
 * pages, and is itself the source of the busy flag. Tests play the framework by calling the fake's
 * driver and delegate, then look at what is published and at how the framework's questions were
 * answered. start() has to come before any use of `fake`, since the updater is only made there.
 * Time passes only when a test advances the clock.
 */
#include "updates/AppUpdates.h"

#include "support/FakeUpdateFramework.h"
#include "support/VirtualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;
using Phase = AppUpdates::Phase;
using Question = FakeUpdateFramework::Question;

namespace {

constexpr auto busyText = "Finish your recording or translation first.";

// Being the UserActivity itself, the fixture lets a test make the user busy or idle by setting
// `busy`.
class AppUpdatesTest : public ::testing::Test, public UserActivity
{
protected:
    AppUpdatesTest()
    {
        updates = std::make_unique<AppUpdates>(AppUpdates::Dependencies{
            .makeUpdater =
                [this](UpdateUserDriver& driver, UpdateFrameworkDelegate& delegate) {
                    ++made;
                    auto updater = std::make_unique<FakeUpdateFramework>(driver, delegate);
                    // Read while the updater is being made, so a test must set `startError` before
                    // it calls start().
                    if (startError) {
                        updater->startError = startError;
                    }
                    fake = updater.get();
                    return updater;
                },
            .clock = clock,
            .openURL =
                [this](const QUrl& url) {
                    // Records the page instead of opening it, and reports success.
                    opened.push_back(url);
                    return true;
                },
        });
        updates->setUserActivity(this);
        // The updater object is also the context, so the connection ends with it.
        QObject::connect(updates.get(), &AppUpdates::revealRequested, updates.get(), [this] { ++reveals; });
    }

    bool userBusy() const override { return busy; }

    void start()
    {
        updates->start(true);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(fake, nullptr);
    }

    // A check of the user's that finds `version` and waits for the user.
    std::shared_ptr<Question> findByUserCheck(const QString& version = QStringLiteral("2.0"))
    {
        updates->checkForUpdates();
        // The fake starts nothing by itself, so the test plays the framework's part: the check
        // begins, with a callback that counts cancellations, and then reports an update as found
        // for the user. The returned question is shared, so its answers can be read later.
        fake->driver.userInitiatedCheckStarted([this] { ++cancellations; });
        return fake->reportFound(version, true);
    }

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::unique_ptr<AppUpdates> updates;
    // Borrowed: AppUpdates owns the updater. Null until start() has made one, and dangling once
    // `updates` is reset.
    FakeUpdateFramework* fake = nullptr;
    std::optional<UpdateError> startError;
    int made = 0;
    bool busy = false;
    int reveals = 0;
    int cancellations = 0;
    std::vector<QUrl> opened;
};

TEST_F(AppUpdatesTest, StartsOneUpdaterAndFollowsItsTwoProperties)
{
    EXPECT_FALSE(updates->canCheck());
    EXPECT_EQ(updates->statusText(), QString());
    EXPECT_FALSE(updates->hasUpdateActivity());

    start();
    // A second start must neither make another updater nor start the first one again.
    updates->start(true);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(fake->starts, 1);
    EXPECT_TRUE(updates->canCheck());
    EXPECT_TRUE(updates->automaticallyChecks());

    QSignalSpy changes(updates.get(), &AppUpdates::changed);
    fake->setCanCheck(false);
    fake->setAutomaticChecks(false);
    EXPECT_FALSE(updates->canCheck());
    EXPECT_FALSE(updates->automaticallyChecks());
    // One signal for each of the two properties that changed.
    EXPECT_EQ(changes.count(), 2);

    // The switch sets the updater's setting; the published value only follows the updater.
    updates->setAutomaticallyChecks(true);
    // The fake records the setting without reporting it back, so the published value stays false
    // until the updater itself announces a change.
    EXPECT_EQ(fake->automaticCheckSettings, std::vector<bool>{true});
    EXPECT_FALSE(updates->automaticallyChecks());

    // Asked for permission, the driver answers at once from the published switch.
    std::optional<AutomaticCheckPermission> answer;
    fake->driver.permissionForAutomaticChecks(
        UpdatePermissionReply([&answer](AutomaticCheckPermission given) { answer = given; }, [] {}));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->automaticChecks);
    EXPECT_FALSE(answer->sendSystemProfile);
}

// `flag` is the argument of start(). With either case no updater may be made.
struct StartCase
{
    const char* name;
    bool flag;
    bool underTestHost;
};

class AppUpdatesStartTest : public AppUpdatesTest, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(AppUpdatesStartTest, MakesNoUpdater)
{
    if (GetParam().underTestHost) {
        qputenv(AppUpdates::testHostVariable, "");
    }
    updates->start(GetParam().flag);
    // The environment belongs to the whole process. Left set, the variable would keep later tests
    // in the same run from getting an updater.
    qunsetenv(AppUpdates::testHostVariable);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(updates->updater(), nullptr);
    EXPECT_EQ(updates->phase(), Phase::idle);
}

// The test host case passes true, so only the variable can be what prevents the updater.
INSTANTIATE_TEST_SUITE_P(AppUpdates, AppUpdatesStartTest,
                         ::testing::Values(StartCase{"FlagFalse", false, false},
                                           StartCase{"UnderTestHost", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppUpdatesTest, AFailedStartIsShownAsTheFailure)
{
    // Set before start(), because the factory hands it to the fake as the updater is made.
    startError = UpdateError(QStringLiteral("Test"), 7, QStringLiteral("No feed"));
    start();
    EXPECT_EQ(updates->phase(), Phase::failed);
    EXPECT_EQ(updates->statusText(), QStringLiteral("No feed"));
    EXPECT_EQ(updates->actionTitle(), QStringLiteral("Retry update"));
}

// A build without a feed is no failure at start: nothing shows until the user asks, and the answer
// then says why, with nothing to retry, every time it is asked.
TEST_F(AppUpdatesTest, ABuildWithoutAFeedShowsNothingUntilACheckAsksWhy)
{
    // This one error is told apart from other start failures, which show as failed straight away.
    startError = UpdateError::framework(UpdateError::notConfigured);
    QSignalSpy changes(updates.get(), &AppUpdates::changed);
    start();
    EXPECT_FALSE(updates->isSetUp());
    EXPECT_EQ(updates->phase(), Phase::idle);
    EXPECT_EQ(updates->statusText(), QString());
    EXPECT_FALSE(updates->hasUpdateActivity());
    EXPECT_FALSE(updates->hasPlainAnswer());
    // A change is announced even though phase and text stay as they were.
    EXPECT_GE(changes.count(), 1);

    // The second round starts from the failed phase that the first one left, and must still reveal
    // the answer again. The updater is never asked, so its count of checks stays 0.
    for (int asked = 1; asked <= 2; ++asked) {
        updates->checkForUpdates();
        EXPECT_EQ(reveals, asked);
        EXPECT_EQ(fake->checks, 0);
        EXPECT_EQ(updates->phase(), Phase::failed);
        EXPECT_EQ(updates->statusText(), QStringLiteral("Software updates are not set up in this build."));
        // Unlike the refusal of a busy user, this failure counts as a plain answer and not as
        // update activity.
        EXPECT_FALSE(updates->hasUpdateActivity());
        EXPECT_TRUE(updates->hasPlainAnswer());
    }
}

TEST_F(AppUpdatesTest, ACheckWhileBusyIsRefusedBeforeTheUpdaterIsAsked)
{
    start();
    busy = true;
    updates->checkForUpdates();

    // The refusal is brought into view although no check runs, so the user's press does not go
    // unanswered.
    EXPECT_EQ(reveals, 1);
    EXPECT_EQ(fake->checks, 0);
    EXPECT_EQ(updates->phase(), Phase::failed);
    EXPECT_EQ(updates->failure(), QString::fromUtf8(busyText));
    EXPECT_EQ(updates->statusText(), QString::fromUtf8(busyText));
    EXPECT_EQ(updates->actionTitle(), QStringLiteral("Retry update"));
    EXPECT_TRUE(updates->hasUpdateActivity());

    // The framework's own checks are refused through the delegate, which changes nothing it shows.
    const std::optional<UpdateError> refusal = fake->delegate.mayCheckNow(UpdateCheckState{.userInitiated = false});
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->domain, QStringLiteral("Quibrel.Updates"));
    EXPECT_EQ(refusal->code, 1);
    EXPECT_EQ(refusal->localizedDescription, QString::fromUtf8(busyText));
    busy = false;
    // No value means that the check may go ahead. The delegate judges by the busy flag at the
    // moment of the call, and asking it does not clear the failure on show.
    EXPECT_FALSE(fake->delegate.mayCheckNow(UpdateCheckState{.userInitiated = true}));
    EXPECT_EQ(updates->phase(), Phase::failed);

    // Idle again, the check goes to the updater and the old failure goes.
    updates->checkForUpdates();
    EXPECT_EQ(fake->checks, 1);
    EXPECT_EQ(updates->phase(), Phase::checking);
    EXPECT_FALSE(updates->failure());
}

// The framework's question stays open from the report until the user decides, and that open reply
// is what installUpdate() answers.
TEST_F(AppUpdatesTest, AFoundUpdateWaitsForTheUserAndDownloadsWhenAsked)
{
    start();
    const auto found = findByUserCheck(QStringLiteral("2.1"));
    EXPECT_EQ(updates->phase(), Phase::available);
    EXPECT_EQ(updates->availableVersion(), QStringLiteral("2.1"));
    EXPECT_EQ(updates->statusText(), QStringLiteral("Update available"));
    EXPECT_EQ(updates->actionTitle(), QStringLiteral("Update now"));
    EXPECT_TRUE(updates->hasPendingUpdateReply());
    EXPECT_TRUE(found->untouched());

    // Checking again only brings the update into view.
    updates->checkForUpdates();
    // The first reveal came with the check in findByUserCheck. The second brings no new check,
    // since the open question would otherwise be overtaken.
    EXPECT_EQ(reveals, 2);
    EXPECT_EQ(fake->checks, 1);

    updates->installUpdate();
    EXPECT_TRUE(found->answeredWith(UpdateChoice::install));
    EXPECT_EQ(updates->phase(), Phase::downloading);
    // The reply is given up once it has been answered, so a further press cannot answer it again.
    EXPECT_FALSE(updates->hasPendingUpdateReply());
}

// A find from the framework's own schedule is dismissed at once, but its version is remembered.
// With no open reply left, installing needs a fresh check, and the request to install must survive
// until that check reports.
TEST_F(AppUpdatesTest, AScheduledCheckOnlyTellsAndUpdateNowInstallsWithoutASecondPress)
{
    start();
    const auto background = fake->reportFound(QStringLiteral("3.0"), false);
    EXPECT_TRUE(background->answeredWith(UpdateChoice::dismiss));
    EXPECT_EQ(updates->phase(), Phase::available);
    EXPECT_EQ(updates->availableVersion(), QStringLiteral("3.0"));
    EXPECT_FALSE(updates->hasPendingUpdateReply());

    // "Update now" starts a check of the user's; its report of the same update starts the download.
    updates->installUpdate();
    EXPECT_EQ(fake->checks, 1);
    EXPECT_EQ(updates->phase(), Phase::checking);
    fake->driver.userInitiatedCheckStarted([] {});
    const auto again = fake->reportFound(QStringLiteral("3.0"), true);
    // Answered as the report arrives: the earlier press still counts, so the phase does not stop
    // at available.
    EXPECT_TRUE(again->answeredWith(UpdateChoice::install));
    EXPECT_EQ(updates->phase(), Phase::downloading);
}

// `length` is the announced size, with 0 for unknown. `blocks` are the sizes of the pieces as they
// arrive, not running totals. No published value means that progress is indeterminate.
struct ProgressCase
{
    const char* name;
    quint64 length;
    std::vector<quint64> blocks;
    std::optional<double> published;
};

class AppUpdatesProgressTest : public AppUpdatesTest, public ::testing::WithParamInterface<ProgressCase>
{
};

TEST_P(AppUpdatesProgressTest, PublishesOnlySteps)
{
    start();
    fake->driver.downloadStarted([] {});
    fake->driver.downloadLengthKnown(GetParam().length);
    for (const quint64 block : GetParam().blocks) {
        fake->driver.downloadReceived(block);
    }
    EXPECT_EQ(updates->progress(), GetParam().published);
}

constexpr quint64 most = std::numeric_limits<quint64>::max();

// With 1000 announced, 500 publishes 0.5. Another 4 would make 0.504, less than half a percent
// further, so 0.5 stands, while another 5 reaches 0.505. Completion is published however small the
// step: from 0.998 to 1.0 is only 0.002. In the overflow case a sum that wrapped round would end
// at 3 of 10 bytes, or 0.3, so the total has to stop at the largest value instead.
INSTANTIATE_TEST_SUITE_P(AppUpdates, AppUpdatesProgressTest,
                         ::testing::Values(ProgressCase{"UnknownLengthIsIndeterminate", 0, {500}, std::nullopt},
                                           ProgressCase{"FirstFractionIsPublished", 1000, {500}, 0.5},
                                           ProgressCase{"StepUnderHalfAPercentIsNot", 1000, {500, 4}, 0.5},
                                           ProgressCase{"StepOfHalfAPercentIs", 1000, {500, 5}, 0.505},
                                           ProgressCase{"CompletionAlwaysIs", 1000, {998, 2}, 1.0},
                                           ProgressCase{"MoreThanAnnouncedStaysAtOne", 1000, {1500}, 1.0},
                                           ProgressCase{"OverflowSaturates", 10, {most, most, 5}, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppUpdatesTest, SmallStepsChangeNothingTheViewsSee)
{
    start();
    fake->driver.downloadStarted([] {});
    fake->driver.downloadLengthKnown(1000);
    fake->driver.downloadReceived(500);
    // The spies start after the first half has been published, so they see only the step from 0.5
    // to 0.504.
    QSignalSpy progress(updates.get(), &AppUpdates::progressChanged);
    QSignalSpy changes(updates.get(), &AppUpdates::changed);
    fake->driver.downloadReceived(4);
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(changes.count(), 0);
}

// No published value means that the report was dropped and progress stays unset, as it is when
// extraction starts.
struct ExtractionCase
{
    const char* name;
    double reported;
    std::optional<double> published;
};

class AppUpdatesExtractionTest : public AppUpdatesTest, public ::testing::WithParamInterface<ExtractionCase>
{
};

TEST_P(AppUpdatesExtractionTest, ClampsFiniteValuesAndDropsTheRest)
{
    start();
    fake->driver.extractionStarted();
    EXPECT_EQ(updates->phase(), Phase::extracting);
    fake->driver.extractionProgressed(GetParam().reported);
    EXPECT_EQ(updates->progress(), GetParam().published);
}

// Finite values are moved to the nearer end of 0 to 1, so -0.3 becomes 0 and 1.7 becomes 1.
// Infinity is not taken as 1 but dropped, just like a value that is not a number.
INSTANTIATE_TEST_SUITE_P(AppUpdates, AppUpdatesExtractionTest,
                         ::testing::Values(ExtractionCase{"Inside", 0.42, 0.42}, ExtractionCase{"Below", -0.3, 0.0},
                                           ExtractionCase{"Above", 1.7, 1.0},
                                           ExtractionCase{"Infinite", std::numeric_limits<double>::infinity(),
                                                          std::nullopt},
                                           ExtractionCase{"NotANumber", std::nan(""), std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppUpdatesTest, AReadyUpdateWhileBusyWaitsAndInstallsWithinAPollOfTheUserGoingIdle)
{
    start();
    findByUserCheck();
    // This press is the user's consent for the whole run. Once the update is ready, it installs
    // without asking again.
    updates->installUpdate();
    fake->driver.downloadStarted([] {});
    fake->driver.extractionStarted();

    // Set before the report, because the choice between waiting and installing is made as the
    // ready update arrives.
    busy = true;
    const auto ready = fake->reportReady();
    EXPECT_EQ(updates->phase(), Phase::waiting);
    EXPECT_TRUE(updates->installing());
    EXPECT_TRUE(updates->isWorking());
    EXPECT_EQ(updates->statusText(), QStringLiteral("Waiting for your current task to finish…"));

    // Many polls pass in this time. Each finds the user busy and must leave the reply alone.
    clock->advance(10s);
    EXPECT_TRUE(ready->untouched());
    EXPECT_EQ(updates->phase(), Phase::waiting);

    busy = false;
    // One poll interval is enough, whatever the length of the wait before it.
    clock->advance(AppUpdates::idlePollInterval);
    EXPECT_TRUE(ready->answeredWith(UpdateChoice::install));
    EXPECT_EQ(updates->phase(), Phase::installing);
    EXPECT_TRUE(updates->installing());

    fake->driver.installingUpdate(false, [] {});
    EXPECT_EQ(updates->statusText(), QStringLiteral("Restarting Quibrel…"));
    // Passing false above leaves a termination that can be asked for again. The relaunch test
    // passes true and expects no such offer.
    EXPECT_TRUE(updates->canRetryTermination());
}

TEST_F(AppUpdatesTest, TheInstallButtonDoesNothingWhileBusy)
{
    start();
    const auto found = findByUserCheck();
    busy = true;
    updates->installUpdate();
    EXPECT_TRUE(found->untouched());
    EXPECT_EQ(updates->phase(), Phase::available);
    // The press is refused and not remembered, so nothing installs later when the user goes idle.
    EXPECT_FALSE(updates->installing());

    // The same for an update that is ready and waits for the user (the request to install went with
    // the run that downloaded it).
    busy = false;
    updates->installUpdate();
    fake->driver.extractionStarted();
    fake->driver.dismissed();
    const auto ready = fake->reportReady();
    // The user is idle at this point, so the update stays ready for want of a request to install,
    // not because of a running task.
    EXPECT_EQ(updates->phase(), Phase::ready);
    EXPECT_EQ(updates->actionTitle(), QStringLiteral("Restart to update"));
    busy = true;
    updates->installUpdate();
    EXPECT_TRUE(ready->untouched());
    EXPECT_EQ(updates->phase(), Phase::ready);
    EXPECT_FALSE(updates->installing());

    // Idle, the button installs at once.
    busy = false;
    updates->installUpdate();
    EXPECT_TRUE(ready->answeredWith(UpdateChoice::install));
    EXPECT_EQ(updates->phase(), Phase::installing);
}

// The dismissal ends the run while the poll is still waiting for an idle user. The poll has to
// stop with it, or it would later answer a question that the framework has withdrawn.
TEST_F(AppUpdatesTest, ADismissalDuringTheWaitCancelsItAndTheReplyIsNeverAnswered)
{
    start();
    findByUserCheck();
    updates->installUpdate();
    busy = true;
    const auto ready = fake->reportReady();
    ASSERT_EQ(updates->phase(), Phase::waiting);

    fake->driver.dismissed();
    EXPECT_FALSE(updates->installing());
    // The version found earlier is still known, so the phase goes back to available and not to
    // idle.
    EXPECT_EQ(updates->phase(), Phase::available);
    busy = false;
    clock->advance(1s);
    EXPECT_TRUE(ready->answers.empty());
    // The reply is released exactly once without an answer, and no sleeper remains on the clock to
    // wake up for it.
    EXPECT_EQ(ready->drops, 1);
    EXPECT_EQ(clock->pendingSleepers(), 0);
}

TEST_F(AppUpdatesTest, TheWaitEndsWithoutInstallingWhenTheDriverGoes)
{
    start();
    findByUserCheck();
    updates->installUpdate();
    busy = true;
    const auto ready = fake->reportReady();
    // Destroys the updater as well, so `fake` must not be used from here on. `ready` and the clock
    // are shared and live on, so a poll that outlived its owner would show up when time advances.
    updates.reset();
    busy = false;
    clock->advance(1s);
    EXPECT_TRUE(ready->answers.empty());
}

TEST_F(AppUpdatesTest, ARelaunchIsPostponedExactlyWhileTheUserIsBusy)
{
    start();
    int resumed = 0;
    // False lets the framework relaunch right away. The resume callback is then not needed and
    // must not be called, but the installation already counts as running.
    EXPECT_FALSE(fake->delegate.shouldPostponeRelaunch(UpdateResume([&resumed] { ++resumed; }, [] {})));
    EXPECT_TRUE(updates->installing());
    EXPECT_EQ(resumed, 0);

    busy = true;
    // True makes the framework hold back until the resume callback is called, which the idle poll
    // does later.
    EXPECT_TRUE(fake->delegate.shouldPostponeRelaunch(UpdateResume([&resumed] { ++resumed; }, [] {})));
    EXPECT_EQ(updates->phase(), Phase::waiting);
    clock->advance(1s);
    EXPECT_EQ(resumed, 0);
    busy = false;
    clock->advance(AppUpdates::idlePollInterval);
    // Exactly one call, and only from the second request: the first one never stored a callback to
    // run.
    EXPECT_EQ(resumed, 1);
    // On this path the framework resumes and reports the installation itself.
    EXPECT_EQ(updates->phase(), Phase::waiting);
    fake->driver.installingUpdate(true, [] {});
    EXPECT_EQ(updates->phase(), Phase::installing);
    EXPECT_FALSE(updates->canRetryTermination());
}

TEST_F(AppUpdatesTest, RestartNowAsksAgainOnlyWhenIdle)
{
    start();
    int retries = 0;
    // Unlike a reply, which is answered once, this callback is kept and can be called again for
    // every press.
    fake->driver.installingUpdate(false, [&retries] { ++retries; });
    busy = true;
    updates->restartNow();
    EXPECT_EQ(retries, 0);
    busy = false;
    updates->restartNow();
    updates->restartNow();
    // Two calls for three presses: the one made while busy was dropped, not put off.
    EXPECT_EQ(retries, 2);
}

TEST_F(AppUpdatesTest, AFailureWithoutTextReadsTryAgain)
{
    start();
    updates->checkForUpdates();
    // The fake hands out a pair: the acknowledgement, which is moved into the driver, and a record
    // that still shows afterwards how often it was used.
    auto [acknowledgement, question] = fake->acknowledgement();
    fake->driver.updaterFailed(UpdateError(QStringLiteral("Test"), 3, QString()), std::move(acknowledgement));
    // The driver acknowledges by itself, exactly once, without waiting for the user.
    EXPECT_EQ(question->acknowledgements, 1);
    EXPECT_EQ(updates->phase(), Phase::failed);
    // The error carries an empty description, so a general sentence stands in for it.
    EXPECT_EQ(updates->statusText(), QStringLiteral("Could not update. Try again."));
    EXPECT_EQ(updates->actionTitle(), QStringLiteral("Retry update"));
    EXPECT_FALSE(updates->installing());
}

// `reason` is a QVariant because the type of the value matters here as well as the value. An
// invalid one stands for a reason that is not given.
struct NoUpdateCase
{
    const char* name;
    QVariant reason;
    Phase phase;
};

class AppUpdatesNoUpdateTest : public AppUpdatesTest, public ::testing::WithParamInterface<NoUpdateCase>
{
};

TEST_P(AppUpdatesNoUpdateTest, MapsTheReason)
{
    start();
    // A scheduled find comes first, so that there is a known version for the later answer to
    // clear.
    fake->reportFound(QStringLiteral("9.0"), false);
    updates->checkForUpdates();
    QVariantMap details;
    // Leaves the key out of the details altogether, rather than storing an invalid value under it.
    if (GetParam().reason.isValid()) {
        details.insert(UpdateError::noUpdateReasonKey.toString(), GetParam().reason);
    }
    auto [acknowledgement, question] = fake->acknowledgement();
    fake->driver.noUpdateFound(UpdateError(QStringLiteral("Test"), 2, QStringLiteral("Nothing for you"), details),
                               std::move(acknowledgement));

    EXPECT_EQ(question->acknowledgements, 1);
    EXPECT_EQ(updates->phase(), GetParam().phase);
    EXPECT_FALSE(updates->availableVersion());
    if (GetParam().phase == Phase::upToDate) {
        EXPECT_EQ(updates->statusText(), QStringLiteral("You're up to date"));
        EXPECT_FALSE(updates->failure());
        EXPECT_FALSE(updates->hasUpdateActivity());
    } else {
        // A reason that does not mean up to date shows the error's own text as the failure.
        EXPECT_EQ(updates->statusText(), QStringLiteral("Nothing for you"));
    }
    // The end of the run keeps the result.
    fake->driver.dismissed();
    EXPECT_EQ(updates->phase(), GetParam().phase);
}

// The numbers 1 and 2 mean up to date in whatever numeric type they come, such as 2.0 or an
// unsigned 1. The text "1" and the value true must not count, although QVariant would convert both
// to the number 1. Other numbers and a missing reason are failures.
INSTANTIATE_TEST_SUITE_P(AppUpdates, AppUpdatesNoUpdateTest,
                         ::testing::Values(NoUpdateCase{"OnLatestVersion", QVariant(1), Phase::upToDate},
                                           NoUpdateCase{"NewerThanLatest", QVariant(2), Phase::upToDate},
                                           NoUpdateCase{"NewerThanLatestAsDouble", QVariant(2.0), Phase::upToDate},
                                           NoUpdateCase{"UnsignedOne", QVariant(quint64(1)), Phase::upToDate},
                                           NoUpdateCase{"SystemTooOld", QVariant(3), Phase::failed},
                                           NoUpdateCase{"Unknown", QVariant(0), Phase::failed},
                                           NoUpdateCase{"Text", QVariant(QStringLiteral("1")), Phase::failed},
                                           NoUpdateCase{"Boolean", QVariant(true), Phase::failed},
                                           NoUpdateCase{"Missing", QVariant(), Phase::failed}),
                         [](const auto& info) { return std::string(info.param.name); });

// `opened` tells whether the page may be handed to the system.
struct InformationCase
{
    const char* name;
    const char* page;
    bool opened;
};

class AppUpdatesInformationTest : public AppUpdatesTest, public ::testing::WithParamInterface<InformationCase>
{
};

TEST_P(AppUpdatesInformationTest, ViewUpdateOpensOnlyASecurePageAndLeavesTheUpdate)
{
    start();
    updates->checkForUpdates();
    // An update that is only information: it carries a page to look at, and the action is named
    // accordingly.
    const auto found = fake->reportFound(QStringLiteral("4.0"), true, true, QUrl(QString::fromUtf8(GetParam().page)));
    EXPECT_EQ(updates->actionTitle(), QStringLiteral("View update"));

    updates->installUpdate();
    EXPECT_EQ(opened.size(), GetParam().opened ? 1U : 0U);
    // The question is dismissed whether or not the page was opened, so a refused address does not
    // leave the framework waiting.
    EXPECT_TRUE(found->answeredWith(UpdateChoice::dismiss));
    EXPECT_EQ(updates->phase(), Phase::idle);
    // The version is forgotten as well, so the phase falls back to idle and not to available.
    EXPECT_FALSE(updates->availableVersion());
    EXPECT_EQ(updates->actionTitle(), QStringLiteral("Update now"));
}

// The first two pages differ only in their scheme, which shows that https is what decides.
INSTANTIATE_TEST_SUITE_P(AppUpdates, AppUpdatesInformationTest,
                         ::testing::Values(InformationCase{"Https", "https://quibrel.app/releases/4.0", true},
                                           InformationCase{"Http", "http://quibrel.app/releases/4.0", false},
                                           InformationCase{"File", "file:///etc/passwd", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppUpdatesTest, CancellingADownloadReturnsToTheKnownUpdate)
{
    start();
    findByUserCheck(QStringLiteral("5.0"));
    updates->installUpdate();
    // Takes the place of the callback that the check registered, so cancelling now ends the
    // download.
    fake->driver.downloadStarted([this] { ++cancellations; });
    fake->driver.downloadLengthKnown(100);
    fake->driver.downloadReceived(50);
    EXPECT_TRUE(updates->canCancel());

    updates->cancelUpdate();
    updates->cancelUpdate();
    // One call after two presses: the callback is used up by the first, and the one from the
    // finished check is not called either.
    EXPECT_EQ(cancellations, 1);
    // The phase changes at once, before the framework reports the end of the run. That dismissal
    // comes afterwards and must change nothing.
    EXPECT_EQ(updates->phase(), Phase::available);
    EXPECT_FALSE(updates->progress());
    fake->driver.dismissed();
    EXPECT_EQ(updates->phase(), Phase::available);

    // A cancelled check without a known version goes back to idle.
    fake->driver.noUpdateFound(UpdateError(), {});
    // The answer that there is no update has cleared the version, so the next cancellation has
    // nothing to fall back on.
    ASSERT_FALSE(updates->availableVersion());
    updates->checkForUpdates();
    fake->driver.userInitiatedCheckStarted([this] { ++cancellations; });
    updates->cancelUpdate();
    EXPECT_EQ(cancellations, 2);
    EXPECT_EQ(updates->phase(), Phase::idle);
}

TEST_F(AppUpdatesTest, AnAbortWhileAvailableDropsTheQuestionsAndShowsNothingNew)
{
    start();
    const auto found = findByUserCheck();
    // Sets `installing` without a press, while the reply from the find is still open. The abort
    // then has both to clear.
    fake->delegate.shouldPostponeRelaunch(UpdateResume([] {}, [] {}));
    ASSERT_TRUE(updates->installing());

    fake->delegate.runAborted(UpdateError(QStringLiteral("Test"), 9, QStringLiteral("Gone")));
    EXPECT_EQ(updates->phase(), Phase::available);
    EXPECT_FALSE(updates->failure());
    EXPECT_FALSE(updates->installing());
    EXPECT_FALSE(updates->hasPendingUpdateReply());
    // The question is dropped without an answer, since the run it belonged to is gone.
    EXPECT_EQ(found->drops, 1);

    // While working, an abort is a failure.
    updates->installUpdate();
    // With the old reply dropped, installUpdate() had to begin a new check. That makes the phase a
    // working one, in which an abort has to be shown.
    fake->driver.userInitiatedCheckStarted([] {});
    fake->delegate.runAborted(UpdateError(QStringLiteral("Test"), 9, QStringLiteral("Gone")));
    EXPECT_EQ(updates->phase(), Phase::failed);
    EXPECT_EQ(updates->statusText(), QStringLiteral("Gone"));
}

TEST_F(AppUpdatesTest, AnInstalledUpdateEndsUpToDate)
{
    start();
    // Makes a version known, so that the test can see the finished installation clear it.
    fake->reportFound(QStringLiteral("6.0"), false);
    auto [acknowledgement, question] = fake->acknowledgement();
    fake->driver.updateInstalled(true, std::move(acknowledgement));
    EXPECT_EQ(question->acknowledgements, 1);
    EXPECT_EQ(updates->phase(), Phase::upToDate);
    EXPECT_FALSE(updates->availableVersion());
    fake->driver.dismissed();
    // The end of the run must not take the result back to idle.
    EXPECT_EQ(updates->phase(), Phase::upToDate);
    EXPECT_FALSE(updates->hasUpdateActivity());
}

} // namespace
