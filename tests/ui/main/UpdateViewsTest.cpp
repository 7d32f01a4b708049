/*
 * These tests play the update framework by hand and compare what the update views show with the
 * phase of the real driver. A step goes in through the fake framework or a public call on
 * AppUpdates, the driver changes its phase, and the views follow it; clicks travel the other way,
 * from a view through the driver to the callbacks and questions the fake recorded. The helpers
 * build on one another, a check leading to a found version and that to a download, so a test
 * enters at the stage it needs. The parameterized test walks a table of states, while the tests
 * after it cover single interactions.
 */
#include "support/FakeUpdateFramework.h"
#include "support/FindWidget.h"
#include "support/VirtualClock.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/SwitchToggle.h"
#include "ui/main/CheckForUpdatesButton.h"
#include "ui/main/InlineUpdateProgress.h"
#include "ui/main/UpdateInstallButton.h"
#include "ui/main/UpdatePreferences.h"
#include "ui/main/UpdateReminder.h"
#include "updates/AppUpdates.h"

#include <QAccessible>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using Phase = AppUpdates::Phase;

// The real update driver on a framework the test plays, with the three views of the update
// section shown side by side in one window: the preferences, and the reminder in its two forms.
class UpdateViewsTest : public ::testing::Test, public UserActivity
{
public:
    // Builds the driver first and the views after it, because the views take a raw pointer to it.
    // The window check is an EXPECT because the fatal ASSERT macros return from the function,
    // which a constructor does not allow.
    UpdateViewsTest()
    {
        // The light scheme is fixed so that the window matches the light page background the
        // screenshots are taken with.
        source->setColorScheme(AppearanceSource::ColorScheme::light);
        environment.install();
        updates = std::make_unique<AppUpdates>(AppUpdates::Dependencies{
            .makeUpdater =
                [this](UpdateUserDriver& driver, UpdateFrameworkDelegate& delegate) {
                    auto updater = std::make_unique<FakeUpdateFramework>(driver, delegate);
                    // The driver takes ownership of the framework; the raw pointer kept here lets
                    // the tests speak for the framework afterwards. It is good for as long as the
                    // driver keeps that object.
                    fake = updater.get();
                    return updater;
                },
            .clock = clock,
            .openURL = [](const QUrl&) { return true; },
        });
        // The driver asks this fixture whether the user is busy, so a test steers the answer by
        // changing the busy flag at the moment it needs.
        updates->setUserActivity(this);
        updates->start(true);

        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(16);
        preferences = new UpdatePreferences(
            updates.get(), ApplicationInfo(QVariantMap{{"CFBundleShortVersionString", "1.1.0"}}), &window);
        column->addWidget(preferences);
        reminder = new UpdateReminder(updates.get(), /*showCompletion*/ false, &window);
        column->addWidget(reminder);
        accountReminder = new UpdateReminder(updates.get(), /*showCompletion*/ true, &window);
        column->addWidget(accountReminder);
        // The stretch takes the spare height, so the views stay packed at the top when one of them
        // shrinks or shows nothing.
        column->addStretch(1);
        window.resize(460, 520);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A check of the user's that is under way.
    void check()
    {
        // The order mirrors a real run: the driver asks for the check, then the framework reports
        // that it has begun and hands over the way to cancel it. The callback counts its calls so
        // that a test can tell whether the run was cancelled.
        updates->checkForUpdates();
        fake->driver.userInitiatedCheckStarted([this] { ++cancellations; });
    }
    // A check of the user's that found 1.2.0.
    void find()
    {
        check();
        question = fake->reportFound(QStringLiteral("1.2.0"), true);
    }
    // The download of 1.2.0 the user asked for.
    void download()
    {
        find();
        // Asking for the installation answers the question left by find(), so find() has to come
        // first. The download then brings its own cancel callback, which raises the same counter
        // as the one from the check.
        updates->installUpdate();
        fake->driver.downloadStarted([this] { ++cancellations; });
    }
    // Can follow check() or download(). What came before matters: after a download the version is
    // known and the preferences offer to retry, after a bare check they offer to check again.
    void failWith(const QString& text)
    {
        auto [acknowledgement, unused] = fake->acknowledgement();
        fake->driver.updaterFailed(UpdateError(QStringLiteral("Test"), 5, text), std::move(acknowledgement));
    }

    // Asks whether the widget would be visible with the window shown, so a widget inside a hidden
    // parent counts as not shown even when it was not hidden itself. It suits descendants of this
    // window; views on another page need their own comparison.
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(&window); }

    std::shared_ptr<FixedAppearanceSource> source = std::make_shared<FixedAppearanceSource>();
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    // Declared after the source and the clock because its initializer uses both, and members are
    // built in the order of their declaration.
    KitEnvironment environment{source, clock};
    std::unique_ptr<AppUpdates> updates;
    FakeUpdateFramework* fake = nullptr;
    std::shared_ptr<FakeUpdateFramework::Question> question;
    bool userBusy() const override { return busy; }

    bool busy = false;
    int cancellations = 0;
    // Declared after the driver on purpose: members are destroyed in reverse, so the window
    // deletes the views, which are its children, while the driver they point to still exists.
    QWidget window;
    UpdatePreferences* preferences = nullptr;
    UpdateReminder* reminder = nullptr;
    UpdateReminder* accountReminder = nullptr;
};

// What the views show in one state of the driver.
struct StateCase
{
    const char* name;
    // Brings a fresh fixture into the state, since GoogleTest builds a new one for each case. It
    // runs before any expectation and may use the fixture's helpers and the fake directly.
    std::function<void(UpdateViewsTest&)> drive;
    Phase phase;
    // The reminder: nothing, the inline progress, or the status with the install button.
    enum class Reminder
    {
        nothing,
        progress,
        status,
    } reminder;
    // The text expected in the reminder or its progress and in the preferences. An empty string
    // means no status line is expected.
    const char* status;
    // The preferences' header action: none, check or install (with this title).
    const char* action;
    // The inline progress offers to cancel.
    bool cancel = false;
    // The reminder's button, when it is not the preferences' action.
    const char* reminderAction = nullptr;
};

class UpdateViewsStates : public UpdateViewsTest, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(UpdateViewsStates, ShowTheDriversPhaseWithItsTexts)
{
    const StateCase& c = GetParam();
    c.drive(*this);
    // The phase is asserted first because the expectations below are derived from it; with a wrong
    // phase they would only add noise.
    ASSERT_EQ(updates->phase(), c.phase);
    const QString status = QString::fromUtf8(c.status);
    const bool working = updates->isWorking();

    // The reminder of the account menu.
    EXPECT_EQ(reminder->isShowingSomething(), c.reminder != StateCase::Reminder::nothing);
    EXPECT_EQ(shown(::find<InlineUpdateProgress>(reminder, QStringLiteral("inlineUpdateProgress"))),
              c.reminder == StateCase::Reminder::progress);
    EXPECT_EQ(shown(::find<KitLabel>(reminder, QStringLiteral("updateReminderStatus"))),
              c.reminder == StateCase::Reminder::status);
    EXPECT_EQ(shown(::find<UpdateInstallButton>(reminder, QStringLiteral("installUpdateNow"))),
              c.reminder == StateCase::Reminder::status);
    if (c.reminder == StateCase::Reminder::progress) {
        EXPECT_EQ(::find<KitLabel>(::find<InlineUpdateProgress>(reminder, QStringLiteral("inlineUpdateProgress")),
                                   QStringLiteral("updateStatus"))
                      ->text(),
                  status);
        EXPECT_EQ(shown(::find<QAbstractButton>(
                      ::find<InlineUpdateProgress>(reminder, QStringLiteral("inlineUpdateProgress")),
                      QStringLiteral("cancelUpdate"))),
                  c.cancel);
    } else if (c.reminder == StateCase::Reminder::status) {
        EXPECT_EQ(::find<KitLabel>(reminder, QStringLiteral("updateReminderStatus"))->text(), status);
        EXPECT_EQ(::find<KitLabel>(reminder, QStringLiteral("updateReminderStatus"))->toolTip(), status);
        // For "available" the override is null, so "Update now" is expected in both places; for
        // "failed" the override "Retry update" wins over "check".
        EXPECT_EQ(::find<UpdateInstallButton>(reminder, QStringLiteral("installUpdateNow"))->text(),
                  QString::fromUtf8(c.reminderAction ? c.reminderAction : c.action));
        EXPECT_EQ(::find<UpdateInstallButton>(reminder, QStringLiteral("installUpdateNow"))->objectName(),
                  QStringLiteral("installUpdateNow"));
    }

    if (c.reminder == StateCase::Reminder::nothing) {
        // An empty reminder must ask for no height, or it would leave a blank block in the column
        // that holds it.
        EXPECT_EQ(reminder->sizeHint().height(), 0);
    }
    // The account view's reminder also says when the application is up to date.
    EXPECT_EQ(shown(::find<KitLabel>(accountReminder, QStringLiteral("updateCompletion"))), c.phase == Phase::upToDate);
    if (c.phase == Phase::upToDate) {
        EXPECT_EQ(::find<KitLabel>(accountReminder, QStringLiteral("updateCompletion"))->text(),
                  QStringLiteral("You're up to date"));
    }

    // The preferences.
    const QString action = QString::fromUtf8(c.action);
    // While the driver works, the progress takes the place of both header buttons. Otherwise the
    // action picks one: "check" gives the check button, a title the install button. For "ready"
    // that is the install button reading "Restart to update", with the check button hidden.
    EXPECT_EQ(shown(::find<CheckForUpdatesButton>(preferences, QStringLiteral("checkForUpdates"))),
              !working && action == QLatin1String("check"));
    EXPECT_EQ(shown(::find<UpdateInstallButton>(preferences, QStringLiteral("installUpdate"))),
              !working && !action.isEmpty() && action != QLatin1String("check"));
    if (shown(::find<UpdateInstallButton>(preferences, QStringLiteral("installUpdate")))) {
        EXPECT_EQ(::find<UpdateInstallButton>(preferences, QStringLiteral("installUpdate"))->text(), action);
        EXPECT_TRUE(::find<UpdateInstallButton>(preferences, QStringLiteral("installUpdate"))->isEnabled());
    }
    EXPECT_EQ(shown(::find<InlineUpdateProgress>(preferences, QStringLiteral("inlineUpdateProgress"))), working);
    // The status line is left out for an available update, where the version label speaks instead,
    // and while working, where the progress carries the text. So "ready" shows "Ready to restart"
    // here, whereas "available" shows no line although its status is not empty.
    const bool statusLine = !working && !status.isEmpty() && c.phase != Phase::available;
    EXPECT_EQ(shown(::find<KitLabel>(preferences, QStringLiteral("updateStatusText"))), statusLine);
    if (statusLine) {
        EXPECT_EQ(::find<KitLabel>(preferences, QStringLiteral("updateStatusText"))->text(), status);
    }
    if (working) {
        EXPECT_EQ(::find<KitLabel>(::find<InlineUpdateProgress>(preferences, QStringLiteral("inlineUpdateProgress")),
                                   QStringLiteral("updateStatus"))
                      ->text(),
                  status);
    }
    // The version label depends on whether the driver knows a version and not on the phase, so the
    // expectation is taken from the driver.
    const bool available = updates->availableVersion().has_value();
    EXPECT_EQ(shown(::find<KitLabel>(preferences, QStringLiteral("availableVersion"))), available);
    if (available) {
        EXPECT_EQ(::find<KitLabel>(preferences, QStringLiteral("availableVersion"))->text(),
                  QStringLiteral("Version 1.2.0 is available"));
    }
    EXPECT_EQ(::find<KitLabel>(preferences, QStringLiteral("applicationVersion"))->text(),
              QStringLiteral("Quibrel 1.1.0"));

    // Handling one layout request can post another, so two rounds are run before the picture is
    // taken.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    takeScreenshot(window, QStringLiteral("update-views-") + QString::fromUtf8(c.name),
                   Palette::pageBackground(Appearance::light));
}

const auto idle = [](UpdateViewsTest&) {};
const auto checking = [](UpdateViewsTest& t) { t.check(); };
const auto available = [](UpdateViewsTest& t) { t.find(); };
const auto downloading = [](UpdateViewsTest& t) { t.download(); };
const auto extracting = [](UpdateViewsTest& t) {
    t.download();
    t.fake->driver.extractionStarted();
};
// Downloaded in the background after a scheduled check.
const auto ready = [](UpdateViewsTest& t) {
    // No check() comes first and the second argument is false, unlike in find(), because the user
    // did not ask for this check. The framework then goes straight to ready without a download
    // being reported.
    t.fake->reportFound(QStringLiteral("1.2.0"), false);
    t.question = t.fake->reportReady();
};
// The user became busy while the download ran.
const auto waiting = [](UpdateViewsTest& t) {
    // The flag goes up after download() because a check requested while busy is refused, and
    // before reportReady() so that the update finds the user busy. The installing state below
    // makes the same calls with the flag left down.
    t.download();
    t.busy = true;
    t.question = t.fake->reportReady();
};
const auto installing = [](UpdateViewsTest& t) {
    t.download();
    t.question = t.fake->reportReady();
    t.fake->driver.installingUpdate(false, [] {});
};
// The framework reports the absence of an update as an error object. Its code says there is no
// update and its user info gives the reason, here that the latest version is already running.
const auto upToDate = [](UpdateViewsTest& t) {
    t.check();
    auto [acknowledgement, unused] = t.fake->acknowledgement();
    t.fake->driver.noUpdateFound(
        UpdateError(QStringLiteral("Test"), UpdateError::noUpdate, QStringLiteral("No update"),
                    {{UpdateError::noUpdateReasonKey.toString(), int(NoUpdateReason::onLatestVersion)}}),
        std::move(acknowledgement));
};
const auto failed = [](UpdateViewsTest& t) {
    t.check();
    t.failWith(QStringLiteral("The update feed could not be reached."));
};
const auto failedWithVersion = [](UpdateViewsTest& t) {
    t.download();
    t.failWith(QStringLiteral("The update could not be downloaded."));
};

using R = StateCase::Reminder;
// Fields left out at the end of a case take their defaults, no cancel button and no separate
// reminder title; "failed" spells out false just to reach the title behind it. The names become
// part of the test names, so they must be unique and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    UpdateViews, UpdateViewsStates,
    ::testing::Values(
        StateCase{"idle", idle, Phase::idle, R::nothing, "", "check"},
        StateCase{"checking", checking, Phase::checking, R::progress, "Checking for updates…", "", true},
        StateCase{"available", available, Phase::available, R::status, "Update available", "Update now"},
        StateCase{"downloading", downloading, Phase::downloading, R::progress, "Downloading update…", "", true},
        StateCase{"extracting", extracting, Phase::extracting, R::progress, "Preparing update…", "", false},
        StateCase{"ready", ready, Phase::ready, R::status, "Ready to restart", "Restart to update"},
        StateCase{"waiting", waiting, Phase::waiting, R::progress, "Waiting for your current task to finish…", ""},
        StateCase{"installing", installing, Phase::installing, R::progress, "Restarting Quibrel…", ""},
        StateCase{"upToDate", upToDate, Phase::upToDate, R::nothing, "You're up to date", "check"},
        StateCase{"failed", failed, Phase::failed, R::status, "The update feed could not be reached.", "check", false,
                  "Retry update"},
        StateCase{"failedWithVersion", failedWithVersion, Phase::failed, R::status,
                  "The update could not be downloaded.", "Retry update"}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST_F(UpdateViewsTest, TheDownloadShowsAnIndicatorUntilItsLengthIsKnownThenAWholePercentage)
{
    // The percentage is compared as text, so the locale that formats it is fixed to English.
    QLocale::setDefault(QLocale(QLocale::English));
    download();
    InlineUpdateProgress* progress = ::find<InlineUpdateProgress>(preferences, QStringLiteral("inlineUpdateProgress"));
    EXPECT_TRUE(shown(::find<QProgressBar>(progress, QStringLiteral("updateProgress"))));
    // A maximum of zero, with the minimum also zero, makes QProgressBar draw a busy indicator
    // instead of a share.
    EXPECT_EQ(::find<QProgressBar>(progress, QStringLiteral("updateProgress"))->maximum(), 0);
    EXPECT_FALSE(shown(::find<KitLabel>(progress, QStringLiteral("updatePercent"))));

    // With a length of 1000 and 424 received the share is 42.4 percent, and the expected text is
    // "42%". The amount is chosen to show that the fraction is dropped.
    fake->driver.downloadLengthKnown(1000);
    fake->driver.downloadReceived(424);
    EXPECT_GT(::find<QProgressBar>(progress, QStringLiteral("updateProgress"))->maximum(), 0);
    EXPECT_EQ(::find<QProgressBar>(progress, QStringLiteral("updateProgress"))->text(), QStringLiteral("42%"));
    ASSERT_TRUE(shown(::find<KitLabel>(progress, QStringLiteral("updatePercent"))));
    EXPECT_EQ(::find<KitLabel>(progress, QStringLiteral("updatePercent"))->text(), QStringLiteral("42%"));
    EXPECT_EQ(::find<KitLabel>(::find<InlineUpdateProgress>(reminder, QStringLiteral("inlineUpdateProgress")),
                               QStringLiteral("updatePercent"))
                  ->text(),
              QStringLiteral("42%"));
    takeScreenshot(window, QStringLiteral("update-views-downloading-42"), Palette::pageBackground(Appearance::light));

    // Unpacking shows its bar without a percentage and cannot be cancelled.
    fake->driver.extractionStarted();
    fake->driver.extractionProgressed(0.5);
    EXPECT_TRUE(shown(::find<QProgressBar>(progress, QStringLiteral("updateProgress"))));
    EXPECT_FALSE(shown(::find<KitLabel>(progress, QStringLiteral("updatePercent"))));
    EXPECT_FALSE(shown(::find<QAbstractButton>(progress, QStringLiteral("cancelUpdate"))));
}

TEST_F(UpdateViewsTest, TheCancelButtonCancelsTheRun)
{
    download();
    InlineUpdateProgress* progress = ::find<InlineUpdateProgress>(reminder, QStringLiteral("inlineUpdateProgress"));
    ASSERT_TRUE(shown(::find<QAbstractButton>(progress, QStringLiteral("cancelUpdate"))));
    EXPECT_EQ(::find<QAbstractButton>(progress, QStringLiteral("cancelUpdate"))->accessibleName(),
              QStringLiteral("Cancel update"));
    QTest::mouseClick(::find<QAbstractButton>(progress, QStringLiteral("cancelUpdate")), Qt::LeftButton);
    // Both the check and the download registered a callback on this counter, so exactly one means
    // that a single one of them ran. The found version survives the cancellation, which is why the
    // phase returns to available and the install button comes back.
    EXPECT_EQ(cancellations, 1);
    EXPECT_EQ(updates->phase(), Phase::available);
    EXPECT_TRUE(shown(::find<UpdateInstallButton>(reminder, QStringLiteral("installUpdateNow"))));
}

TEST_F(UpdateViewsTest, RestartNowRetriesQuittingForTheInstallation)
{
    int retries = 0;
    download();
    question = fake->reportReady();
    // The callback is the framework's way to try quitting again. The test hands in a counter, so
    // one click on the button must reach it exactly once.
    fake->driver.installingUpdate(false, [&retries] { ++retries; });
    QAbstractButton* restart =
        ::find<QAbstractButton>(::find<InlineUpdateProgress>(preferences, QStringLiteral("inlineUpdateProgress")),
                                QStringLiteral("restartNow"));
    ASSERT_TRUE(shown(restart));
    EXPECT_EQ(restart->text(), QStringLiteral("Restart now"));
    QTest::mouseClick(restart, Qt::LeftButton);
    EXPECT_EQ(retries, 1);
}

TEST_F(UpdateViewsTest, AnUpdateFoundIsInstalledFromTheReminderAndItsProgressFollows)
{
    find();
    QTest::mouseClick(::find<UpdateInstallButton>(reminder, QStringLiteral("installUpdateNow")), Qt::LeftButton);
    EXPECT_TRUE(question->answeredWith(UpdateChoice::install));
    // The phase changes on the click itself: the test never reports that the download started, so
    // the progress must not wait for the framework.
    EXPECT_EQ(updates->phase(), Phase::downloading);
    EXPECT_TRUE(shown(::find<InlineUpdateProgress>(reminder, QStringLiteral("inlineUpdateProgress"))));
}

TEST_F(UpdateViewsTest, WhileTheUserIsBusyTheInstallAndCheckButtonsAreDisabled)
{
    find();
    // This flag belongs to each view and is set by its host. It is separate from the fixture's
    // busy flag, which the driver reads and which stays false here.
    preferences->setBusy(true);
    reminder->setBusy(true);
    EXPECT_FALSE(::find<UpdateInstallButton>(preferences, QStringLiteral("installUpdate"))->isEnabled());
    EXPECT_FALSE(::find<UpdateInstallButton>(reminder, QStringLiteral("installUpdateNow"))->isEnabled());
    preferences->setBusy(false);
    EXPECT_TRUE(::find<UpdateInstallButton>(preferences, QStringLiteral("installUpdate"))->isEnabled());
}

// The command is enabled when its host allows it and either the updater can check or the driver
// has activity to show. The steps below change one of these conditions at a time. The command
// stands alone, so the busy state of the preferences does not reach it.
TEST_F(UpdateViewsTest, TheCheckCommandStaysAvailableWhileThereIsSomethingToShow)
{
    CheckForUpdatesButton menuCommand(updates.get());
    EXPECT_TRUE(menuCommand.isEnabled());
    EXPECT_EQ(menuCommand.text(), QStringLiteral("Check for Updates…"));
    preferences->setBusy(true);
    EXPECT_FALSE(::find<CheckForUpdatesButton>(preferences, QStringLiteral("checkForUpdates"))->isEnabled());
    EXPECT_TRUE(menuCommand.isEnabled());
    // Pressed while busy, the command records the refusal in the driver.
    busy = true;
    QTest::mouseClick(&menuCommand, Qt::LeftButton);
    EXPECT_EQ(updates->phase(), Phase::failed);
    busy = false;

    // The updater cannot check, but a failure is known: still enabled.
    fake->setCanCheck(false);
    EXPECT_TRUE(menuCommand.isEnabled());
    // Nothing known and no check possible: disabled; the host can only narrow it further.
    updates->installUpdate();
    auto [acknowledgement, unused] = fake->acknowledgement();
    fake->driver.noUpdateFound(
        UpdateError(QStringLiteral("Test"), UpdateError::noUpdate, QStringLiteral("No update"),
                    {{UpdateError::noUpdateReasonKey.toString(), int(NoUpdateReason::onLatestVersion)}}),
        std::move(acknowledgement));
    ASSERT_FALSE(updates->hasUpdateActivity());
    EXPECT_FALSE(menuCommand.isEnabled());
    fake->setCanCheck(true);
    EXPECT_TRUE(menuCommand.isEnabled());
    // Checking is possible again at this point, so the command is disabled by its host alone.
    menuCommand.setAllowed(false);
    EXPECT_FALSE(menuCommand.isEnabled());
}

// A build without a feed shows no card and no reminder; its check command stays open and answers
// why there are no updates, as a line of text without a button.
TEST_F(UpdateViewsTest, ABuildWithoutAFeedShowsNoCardAndItsCheckSaysWhy)
{
    // A second driver with its own framework, so the one in the fixture is not touched. The start
    // error is set before the framework is handed over, so it is in place when start() runs. The
    // driver is declared before the page, which makes the views go first on destruction.
    AppUpdates unset(AppUpdates::Dependencies{
        .makeUpdater =
            [](UpdateUserDriver& driver, UpdateFrameworkDelegate& delegate) {
                auto updater = std::make_unique<FakeUpdateFramework>(driver, delegate);
                updater->startError = UpdateError::framework(UpdateError::notConfigured);
                return updater;
            },
        .clock = clock,
        .openURL = {},
    });
    unset.start(true);
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* settings = new UpdatePreferences(&unset, ApplicationInfo(QVariantMap{}), &page);
    column->addWidget(settings);
    auto* sidebar = new UpdateReminder(&unset, /*showCompletion*/ false, &page);
    column->addWidget(sidebar);
    auto* signIn = new UpdateReminder(&unset, /*showCompletion*/ true, &page);
    column->addWidget(signIn);
    page.resize(460, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // A failed start is kept quiet: no view mentions it until the user asks for a check.
    EXPECT_FALSE(sidebar->isShowingSomething());
    EXPECT_FALSE(signIn->isShowingSomething());
    EXPECT_FALSE(::find<KitLabel>(settings, QStringLiteral("updateStatusText"))->isVisibleTo(&page));
    ASSERT_TRUE(::find<CheckForUpdatesButton>(settings, QStringLiteral("checkForUpdates"))->isVisibleTo(&page));
    ASSERT_TRUE(::find<CheckForUpdatesButton>(settings, QStringLiteral("checkForUpdates"))->isEnabled());

    QTest::mouseClick(::find<CheckForUpdatesButton>(settings, QStringLiteral("checkForUpdates")), Qt::LeftButton);
    const QString why = QStringLiteral("Software updates are not set up in this build.");
    // The reminder without completion texts stays empty even now. The other one gives the reason
    // through the label that otherwise says the application is up to date, and its card stays
    // hidden.
    EXPECT_FALSE(sidebar->isShowingSomething());
    EXPECT_FALSE(::find<QWidget>(signIn, QStringLiteral("updateReminderCard"))->isVisibleTo(&page));
    EXPECT_TRUE(::find<KitLabel>(signIn, QStringLiteral("updateCompletion"))->isVisibleTo(&page));
    EXPECT_EQ(::find<KitLabel>(signIn, QStringLiteral("updateCompletion"))->text(), why);
    EXPECT_TRUE(::find<KitLabel>(settings, QStringLiteral("updateStatusText"))->isVisibleTo(&page));
    EXPECT_EQ(::find<KitLabel>(settings, QStringLiteral("updateStatusText"))->text(), why);
    takeScreenshot(page, QStringLiteral("updates-not-set-up"), Palette::pageBackground(Appearance::light));
}

TEST_F(UpdateViewsTest, TheReminderCutsALongFailureToTwoLinesAndShowsItWholeInItsTooltip)
{
    const QString longText = QStringLiteral("The update could not be installed because the folder of the "
                                            "application cannot be written, the disk is full, or another "
                                            "program holds the files open. Try again after a restart.");
    check();
    failWith(longText);
    KitLabel* status = ::find<KitLabel>(reminder, QStringLiteral("updateReminderStatus"));
    // The height is measured against two line spacings of the label's own font, so the limit holds
    // whatever font the platform supplies.
    EXPECT_LE(status->height(), 2 * status->fontMetrics().lineSpacing());
    EXPECT_EQ(status->toolTip(), longText);
    EXPECT_EQ(::find<KitLabel>(preferences, QStringLiteral("updateStatusText"))->text(), longText);
    EXPECT_TRUE(::find<KitLabel>(preferences, QStringLiteral("updateStatusText"))->textInteractionFlags() &
                Qt::TextSelectableByMouse);
    // The wrapped texts settle their heights in the layout passes that follow.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The full text wraps over several lines in the preferences and must end above the row that
    // holds the switch. geometry() is relative to the parent widget, so the comparison relies on
    // the label and that row having the same parent.
    EXPECT_LE(
        ::find<KitLabel>(preferences, QStringLiteral("updateStatusText"))->geometry().bottom(),
        ::find<SwitchToggle>(preferences, QStringLiteral("automaticUpdateChecks"))->parentWidget()->geometry().top());
    takeScreenshot(window, QStringLiteral("update-views-long-failure"), Palette::pageBackground(Appearance::light));
}

TEST_F(UpdateViewsTest, WithoutAVersionStringTheHeaderReadsTheNameAlone)
{
    // The version here is the number 12 and not a string, so it counts as missing, just like an
    // absent entry. The space after the name remains in both cases.
    UpdatePreferences bare(updates.get(), ApplicationInfo(QVariantMap{{"CFBundleShortVersionString", 12}}));
    EXPECT_EQ(::find<KitLabel>(&bare, QStringLiteral("applicationVersion"))->text(), QStringLiteral("Quibrel "));
    UpdatePreferences none(updates.get(), ApplicationInfo());
    EXPECT_EQ(::find<KitLabel>(&none, QStringLiteral("applicationVersion"))->text(), QStringLiteral("Quibrel "));
}

TEST_F(UpdateViewsTest, TheSwitchSetsTheUpdatersSettingAndShowsWhatItReports)
{
    SwitchToggle* toggle = ::find<SwitchToggle>(preferences, QStringLiteral("automaticUpdateChecks"));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Automatically check for updates"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The list holds each setting passed to the updater, so one entry of false shows that the
    // click was forwarded once. The switch does not move by itself: it turns off when the updater
    // reports the change, so it cannot claim a setting that was not taken over.
    EXPECT_EQ(fake->automaticCheckSettings, std::vector<bool>{false});
    // The updater has not changed its setting yet: the switch shows it as it is.
    EXPECT_TRUE(toggle->isChecked());
    fake->setAutomaticChecks(false);
    EXPECT_FALSE(toggle->isChecked());
    // Not disabled while busy.
    preferences->setBusy(true);
    EXPECT_TRUE(toggle->isEnabled());
}

} // namespace
