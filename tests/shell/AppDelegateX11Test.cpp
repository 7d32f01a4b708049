#include "support/AppModelFixture.h"

#include "ShownScreen.h"

#include "dictation/PasteboardLease.h"
#include "platform/SessionEvents.h"
#include "platform/linux/X11WindowTraits.h"
#include "service/MacProviderSignIn.h"
#include "shell/AppDelegate.h"
#include "shell/DictationPanel.h"
#include "shell/MainWindow.h"
#include "shell/PanelGeometry.h"
#include "shell/SettingsWindow.h"
#include "shell/SubtitlePanel.h"
#include "shell/ViewTranslations.h"
#include "support/AwaitTask.h"
#include "support/CompositorStandIn.h"
#include "support/FakeClipboard.h"
#include "support/FakeFocusedElementReader.h"
#include "support/FakeKeyEventSource.h"
#include "support/FakeMicrophonePermission.h"
#include "support/FakeUpdateFramework.h"
#include "support/FindWidget.h"
#include "support/FocusedTestWindow.h"
#include "support/ScriptedTranslationFlow.h"
#include "support/TextFieldFixture.h"
#include "support/WidgetScreenshot.h"
#include "support/XTestKeyboard.h"
#include "support/XTestPointer.h"
#include "translation/TranslationModel.h"
#include "translation/TranslationSessionHost.h"
#include "ui/dictation/FirstClickHostingView.h"
#include "ui/dictation/FloatingBar.h"
#include "ui/dictation/InputIssueBanner.h"
#include "ui/dictation/InputIssueView.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/Animation.h"
#include "ui/kit/FrameTicker.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/PlainToolButton.h"
#include "ui/kit/SwitchToggle.h"
#include "ui/main/PreferencesView.h"
#include "ui/main/UpdateReminder.h"
#include "ui/main/VocabularySheet.h"
#include "ui/main/VocabularyView.h"
#include "ui/translation/FloatingSubtitles.h"
#include "ui/translation/MiniPlayerLayout.h"
#include "ui/translation/NativeMediaPlayer.h"
#include "updates/AppUpdates.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <QWindow>
#include <cmath>

using namespace std::chrono_literals;

// The delegate over the central model of fakes, with the real main window and panels on the test
// session's display, and the kit's environment on the same virtual clock. The user has completed the
// guides, so the bar shows once someone is signed in.
class AppDelegateX11 : public AppModelFixture
{
public:
    void SetUp() override
    {
        environment.install();
        settings->setValue(QStringLiteral("product.guide.v1"), true);
        settings->setValue(AppModel::inputGuideKey(user), true);
        start();
    }

    void TearDown() override
    {
        delegate.reset();
        window.reset();
    }

    void launch()
    {
        // The X server keeps the pointer where the previous test left it, which may be over the bar's
        // place: start every test with the pointer out of the bar's way.
        if (XTestPointer pointer; pointer.isOpen()) {
            pointer.moveTo({5, 5});
        }
        window = std::make_unique<MainWindow>(*model, clock);
        window->placeCentred();
        delegate = std::make_unique<AppDelegate>(*model, AppDelegate::Dependencies{
                                                             .clock = clock,
                                                             .settings = settings,
                                                             .lease = lease,
                                                             .events = events,
                                                             .exit = [this] { ++exits; },
                                                         });
        delegate->attach(window.get());
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QAction* menuItem(const char* name) const { return trayMenu()->findChild<QAction*>(QString::fromLatin1(name)); }

    // The program's windows and tray item, found by name as the desktop and the tests of the views
    // find them.
    template <typename T>
    static T* topLevel(const char* name)
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String(name)) {
                if (auto* found = qobject_cast<T*>(widget)) {
                    return found;
                }
            }
        }
        return nullptr;
    }
    static DictationPanel* barPanel() { return topLevel<DictationPanel>("dictationPanel"); }
    static SubtitlePanel* subtitlePanel() { return topLevel<SubtitlePanel>("subtitlePanel"); }
    QSystemTrayIcon* trayIcon() const { return delegate->findChild<QSystemTrayIcon*>(QStringLiteral("trayIcon")); }
    QMenu* trayMenu() const { return trayIcon()->contextMenu(); }

    // Whether the window manager may give a floating panel the keyboard.
    static bool acceptsKeyboard(const QWidget* panel)
    {
        const QWindow* handle = panel->windowHandle();
        return handle != nullptr && !handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
    }

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    std::shared_ptr<PasteboardLease> lease = std::make_shared<PasteboardLease>(clipboard, clock);
    std::shared_ptr<SessionEvents> events = std::make_shared<SessionEvents>();
    std::shared_ptr<FixedAppearanceSource> appearance = std::make_shared<FixedAppearanceSource>();
    KitEnvironment environment{appearance, clock};
    int exits = 0;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateX11, MainWindowOpensCentredAtItsDefaultSizeAndClosingHidesIt)
{
    launch();
    EXPECT_EQ(window->minimumSize(), QSize(850, 640));
    EXPECT_EQ(window->size(), QSize(1000, 730));
    EXPECT_LE((window->geometry().center() - available().center()).manhattanLength(), 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quibrel"));
    window->resize(400, 300);
    EXPECT_EQ(window->size(), QSize(850, 640));
    window->resize(1000, 730);
    takeScreenshot(*window, QStringLiteral("shell-main-window"), Qt::white);

    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(exits, 0);

    // The tray's first item brings it back.
    menuItem("openQuibrelAction")->trigger();
    EXPECT_TRUE(window->isVisible());
}

// The views' table of the user's language, here a pseudo-translation that marks every text of the
// template, reaches a page, a sheet, the key names and the tray menu. English, the source language,
// installs no table, even ahead of a language that has one.
TEST_F(AppDelegateX11, TheViewsTableOfTheUsersLanguageReachesAPageASheetAndTheTrayMenu)
{
    const QString pseudoTables = QStringLiteral(":/pseudo-i18n");
    {
        const ViewTranslations english({QStringLiteral("en-GB"), QStringLiteral("eo")}, pseudoTables);
        EXPECT_EQ(QCoreApplication::translate("AppDelegate", "Open Quibrel"), QStringLiteral("Open Quibrel"));
    }
    // German has no table here: the pseudo-translation that follows it is installed.
    const ViewTranslations pseudo({QStringLiteral("de-DE"), QStringLiteral("eo")}, pseudoTables);
    ASSERT_EQ(QCoreApplication::translate("AppDelegate", "Open Quibrel"), QStringLiteral("[eo] Open Quibrel"));

    launch();
    EXPECT_EQ(menuItem("openQuibrelAction")->text(), QStringLiteral("[eo] Open Quibrel"));
    EXPECT_EQ(menuItem("quitAction")->text(), QStringLiteral("[eo] Quit Quibrel"));

    PreferencesView page(*model);
    EXPECT_EQ(page.findChild<SwitchToggle*>(QStringLiteral("settingsShowBar"))->accessibleName(),
              QStringLiteral("[eo] Show floating bar"));
    EXPECT_EQ(page.findChild<QComboBox*>(QStringLiteral("settingsShortcut"))->itemText(0),
              QStringLiteral("[eo] Ctrl+[eo] Alt"));

    VocabularyView vocabulary(*model, /*dictionary*/ true);
    VocabularySheet sheet(vocabulary);
    EXPECT_EQ(find<ActionButton>(&sheet, QStringLiteral("vocabularyAdd"))->text(), QStringLiteral("[eo] Add"));
    EXPECT_EQ(find<ActionButton>(&sheet, QStringLiteral("vocabularyCancel"))->text(), QStringLiteral("[eo] Cancel"));
}

// A build without an update feed shows no update card; the tray's "Check for Updates…" brings the
// window forward and says there why there are no updates, without a button.
TEST_F(AppDelegateX11, CheckForUpdatesInABuildWithoutAFeedSaysWhyWithoutACard)
{
    updaterStartError = UpdateError::framework(UpdateError::notConfigured);
    launch();
    const auto cards = [this] {
        int shown = 0;
        for (const UpdateReminder* reminder : window->findChildren<UpdateReminder*>()) {
            shown += find<QWidget>(reminder, QStringLiteral("updateReminderCard"))->isVisible() ? 1 : 0;
        }
        return shown;
    };
    QCoreApplication::processEvents();
    ASSERT_FALSE(window->findChildren<UpdateReminder*>().isEmpty());
    EXPECT_EQ(cards(), 0);
    window->hide();

    menuItem("checkForUpdatesAction")->trigger();
    EXPECT_EQ(menuItem("checkForUpdatesAction")->text(), QStringLiteral("Check for Updates…"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(cards(), 0);
    QStringList answers;
    for (const UpdateReminder* reminder : window->findChildren<UpdateReminder*>()) {
        if (find<KitLabel>(reminder, QStringLiteral("updateCompletion"))->isVisible()) {
            answers << find<KitLabel>(reminder, QStringLiteral("updateCompletion"))->text();
        }
    }
    EXPECT_EQ(answers, QStringList{QStringLiteral("Software updates are not set up in this build.")});
}

TEST_F(AppDelegateX11, TrayMenuHoldsItsItemsInOrderAndEachWorks)
{
    launch();
    ASSERT_NE(trayIcon(), nullptr);
    ASSERT_NE(trayMenu(), nullptr);
    EXPECT_EQ(trayMenu()->objectName(), QStringLiteral("trayMenu"));
    EXPECT_FALSE(trayIcon()->icon().isNull());

    QStringList titles;
    for (const QAction* action : trayMenu()->actions()) {
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Open Quibrel"), QStringLiteral("Show / hide floating bar"),
                           QStringLiteral("-"), QStringLiteral("Check for Updates…"), QStringLiteral("Quit Quibrel")}));
    EXPECT_EQ(menuItem("quitAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    ASSERT_NE(updater, nullptr) << "the update driver was started";
    EXPECT_EQ(updater->starts, 1);

    const bool shown = model->bar()->showBar();
    menuItem("toggleBarAction")->trigger();
    EXPECT_EQ(model->bar()->showBar(), !shown);
    EXPECT_EQ(settings->value(QStringLiteral("showBar")).toBool(), !shown);

    menuItem("checkForUpdatesAction")->trigger();
    EXPECT_EQ(updater->checks, 1);

    // Once a version is found the item offers it, and choosing it installs instead of checking.
    const auto question = updater->reportFound(QStringLiteral("2.0"), true);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return menuItem("checkForUpdatesAction")->text() == updates->actionTitle(); }));
    EXPECT_EQ(menuItem("checkForUpdatesAction")->text(), QStringLiteral("Update now"));
    menuItem("checkForUpdatesAction")->trigger();
    EXPECT_EQ(updater->checks, 1);
    EXPECT_FALSE(question->untouched());

    // The driver's questions are answered by the delegate.
    EXPECT_FALSE(updates->busy());
    ASSERT_TRUE(startTranslation());
    EXPECT_TRUE(updates->busy());
    awaitTask(translations->stop(false));
    window->hide();
    updater->driver.showUpdateInFocus();
    EXPECT_EQ(model->page(), AppModel::Page::settings);
    EXPECT_TRUE(window->isVisible());

    menuItem("quitAction")->trigger();
    EXPECT_EQ(exits, 1);
}

struct QuitCase
{
    const char* name;
    TranslationModel::State state;
    // When the session leaves "stopping" by itself (none: never).
    std::optional<std::chrono::milliseconds> stopsAfter;
    // Virtual time until the program ends.
    std::chrono::milliseconds exitsAfter;
};

class AppDelegateQuitX11 : public AppDelegateX11, public ::testing::WithParamInterface<QuitCase>
{
};

// Quitting with a live translation stops it, or waits while it is stopping and ends as soon as it has
// stopped; a stop that never ends holds the exit for five seconds at most. At exit the clipboard comes back and the
// shortcut lets go of the keyboard.
TEST_P(AppDelegateQuitX11, EndsOnlyOnceTheLiveTranslationHasStopped)
{
    launch();
    clipboard->setText(QStringLiteral("the user's own text"));
    ASSERT_TRUE(lease->write(QStringLiteral("a dictated text")));
    if (GetParam().state != TranslationModel::State::idle) {
        ASSERT_TRUE(startTranslation());
    }
    if (GetParam().state == TranslationModel::State::stopping) {
        // Someone else's stop waits for the history to be saved: for a while, or for ever.
        TranslationLine line;
        line.id = QStringLiteral("s:1");
        line.end = 900;
        line.translated = QStringLiteral("Hallo");
        line.final = true;
        TranslationSessionHost(translations.get()).setLines({line});
        translationHistory->clock = clock;
        if (const auto after = GetParam().stopsAfter) {
            translationHistory->saveTakes = *after;
        } else {
            translationHistory->hold = std::make_shared<HeldStep>();
        }
        auto stopping = translations->stop(false);
        Q_UNUSED(stopping);
        ASSERT_EQ(translations->state(), TranslationModel::State::stopping);
    }
    const Clock::Duration started = clock->continuous();

    menuItem("quitAction")->trigger();
    ASSERT_TRUE(settle([this] { return exits > 0; }, 20s));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(clock->continuous() - started),
              GetParam().exitsAfter);
    EXPECT_TRUE(GetParam().stopsAfter.has_value() || GetParam().state != TranslationModel::State::stopping ||
                translations->state() == TranslationModel::State::stopping);
    if (GetParam().state == TranslationModel::State::running) {
        EXPECT_EQ(translations->state(), TranslationModel::State::idle) << "stopped without pausing";
    }
    EXPECT_EQ(clipboard->text(), QStringLiteral("the user's own text"));
    EXPECT_FALSE(lease->isHolding());
    EXPECT_FALSE(keys->isRunning());
    // The stop that never ended goes on now, so that nothing of it outlives the test.
    if (translationHistory->hold) {
        translationHistory->hold->release();
        EXPECT_TRUE(settle([this] { return translations->state() != TranslationModel::State::stopping; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, AppDelegateQuitX11,
                         ::testing::Values(QuitCase{"noSession", TranslationModel::State::idle, std::nullopt, 0ms},
                                           QuitCase{"running", TranslationModel::State::running, std::nullopt, 0ms},
                                           QuitCase{"stopping", TranslationModel::State::stopping, 180ms, 180ms},
                                           QuitCase{"stuckStopping", TranslationModel::State::stopping, std::nullopt,
                                                    5000ms}),
                         [](const auto& info) { return std::string(info.param.name); });

// While the model listens, the bar shows as a panel that the focused window keeps the focus beside.
TEST_F(AppDelegateX11, BarShowsWhileListeningWithoutTakingTheFocus)
{
    FocusedTestWindow focused;
    launch();
    openStore();
    model->bar()->setShowBar(false);
    DictationPanel* panel = barPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible()) << "bar off and no dictation";
    ASSERT_TRUE(focused.showFocused());

    model->dictation()->startDictation(false);
    ASSERT_TRUE(settle([this] { return model->dictation()->phase() == DictationPhase::listening; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    ASSERT_TRUE(XTestPointer().waitForWindowManager());
    EXPECT_TRUE(focused.isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), &focused);
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    ASSERT_TRUE(settle([&] { return panel->size() == QSize(292, 44); }));
    EXPECT_EQ(panel->geometry(),
              QRect(available().x() + (available().width() - 292) / 2, available().bottom() + 1 - 22 - 44, 292, 44));
    ASSERT_TRUE(QTest::qWaitFor([&] { return X11WindowTraits::desktopOf(panel->windowHandle()).has_value(); }));
    EXPECT_EQ(X11WindowTraits::desktopOf(panel->windowHandle()), 0xFFFFFFFFu) << "on every desktop";
    takeScreenshot(*panel, QStringLiteral("shell-dictation-bar"), Qt::white);

    // A dictation that ends leaves the bar collapsed, and it goes with the "bar off" choice.
    model->dictation()->resetDictation();
    ASSERT_TRUE(settle([&] { return !panel->isVisible(); }));
    model->bar()->setShowBar(true);
    ASSERT_TRUE(settle([&] { return panel->isVisible() && panel->size() == QSize(56, 20); }));
    EXPECT_EQ(available().bottom() + 1 - panel->geometry().bottom() - 1, 22);
    EXPECT_TRUE(focused.isActiveWindow());

    // A live translation hides it.
    ASSERT_TRUE(startTranslation());
    EXPECT_TRUE(settle([&] { return !panel->isVisible(); }));
}

TEST_F(AppDelegateX11, BarIsHiddenForASignedOutUser)
{
    launch();
    model->bar()->setShowBar(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(barPanel()->isVisible());
}

// A bar that is on screen glides to a new frame in 0.18 s on the kit's frames, eased in and out, so
// that at half the time it is about half-way; with the kit's reduce motion it jumps. The pointer opens and
// closes it, as the user's would.
TEST_F(AppDelegateX11, BarGlidesToItsNewSizeUnlessMotionIsReduced)
{
    launch();
    openStore();
    model->bar()->setShowBar(true);
    DictationPanel* panel = barPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    ASSERT_EQ(panel->size(), QSize(56, 20));

    QCursor::setPos(panel->geometry().center());
    ASSERT_TRUE(QTest::qWaitFor([this] { return model->bar()->floatingBarExpanded(); }));
    const QRect target = PanelGeometry::barFrame(available(), QSize(252, 44));
    const QRect start = PanelGeometry::barFrame(available(), QSize(56, 20));
    const Clock::Duration begun = clock->uptime();
    Clock::Duration lastFrame = begun;
    QObject::connect(&environment.ticker(), &FrameTicker::frame, window.get(), [&] { lastFrame = clock->uptime(); });
    clock->advance(90ms);
    // Time stands still half-way; the panel comes to rest at the frame of the kit's last frame, eased
    // in and out, once the window system has it.
    const double progress = ease(Easing::easeInOut, std::chrono::duration<double>(lastFrame - begun).count() /
                                                        (PanelGeometry::barAnimationMilliseconds / 1000.0));
    EXPECT_GT(progress, 0.4);
    EXPECT_LE(progress, 0.5);
    const auto mix = [progress](int from, int to) { return from + int(std::lround((to - from) * progress)); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->width() == mix(56, 252); })) << panel->width();
    const QRect halfway = panel->geometry();
    EXPECT_EQ(halfway.height(), mix(20, 44));
    EXPECT_NEAR(halfway.center().x(), target.center().x(), 1);
    EXPECT_NEAR(halfway.bottom(), start.bottom(), 1);
    EXPECT_GE(environment.ticker().frames(), 5u);
    ASSERT_TRUE(settle([&] { return panel->geometry() == target; }));
    EXPECT_LE(clock->uptime() - begun, 200ms);
    EXPECT_EQ(panel->geometry().center().x(), target.center().x());

    appearance->setReduceMotion(true);
    QCursor::setPos(available().topLeft() + QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !model->bar()->barHovered(); }));
    ASSERT_TRUE(settle([this] { return !model->bar()->floatingBarExpanded(); }));
    // No time passes between the collapse and the frame.
    EXPECT_EQ(panel->geometry(), PanelGeometry::barFrame(available(), QSize(56, 20)));
}

TEST_F(AppDelegateX11, SessionEventsReachTheModel)
{
    launch();
    openStore();
    ASSERT_TRUE(startTranslation());
    emit events->willSleep();
    ASSERT_TRUE(settle([this] { return !translations->isActive(); }));
    EXPECT_EQ(translations->state(), TranslationModel::State::idle) << "stopped, not paused";
}

class SubtitlePanelX11 : public AppDelegateX11
{
public:
    void show(TranslationMode mode = TranslationMode::microphone, bool video = false)
    {
        const TranslationSessionHost host(translations.get());
        host.setMode(mode);
        host.setFileURL(mode == TranslationMode::media
                            ? std::optional<QUrl>(QUrl::fromLocalFile(QStringLiteral("/tmp/film.mp4")))
                            : std::nullopt);
        host.setMediaHasVideo(video);
        if (!translations->presentation()->overlayVisible()) {
            translations->presentation()->toggleOverlay();
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(subtitlePanel()));
    }

    void hide()
    {
        if (translations->presentation()->overlayVisible()) {
            translations->presentation()->toggleOverlay();
        }
    }
};

TEST_F(SubtitlePanelX11, OpensAtTheDefaultFrameAndSwitchesLayoutWithTheMedia)
{
    launch();
    show();
    SubtitlePanel* panel = subtitlePanel();
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Floating subtitles"));
    EXPECT_EQ(panel->minimumSize(), QSize(360, 200));
    EXPECT_EQ(panel->geometry(),
              PanelGeometry::defaultSubtitleFrame(PanelGeometry::SubtitleLayout::subtitles, available()));
    EXPECT_FALSE(acceptsKeyboard(panel)) << "until one of its controls is clicked";
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    takeScreenshot(*panel, QStringLiteral("shell-subtitle-panel"), Qt::gray);

    show(TranslationMode::media, true);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Mini player"));
    EXPECT_EQ(panel->minimumSize(), QSize(360, 300));
    EXPECT_EQ(panel->geometry(),
              PanelGeometry::defaultSubtitleFrame(PanelGeometry::SubtitleLayout::miniPlayer, available()));

    // Audio without a picture stays with the subtitles.
    show(TranslationMode::media, false);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Floating subtitles"));

    hide();
    EXPECT_FALSE(panel->isVisible());
}

// The panel hosts the floating subtitles, whose layout, and the panel's title and minimum size,
// follow the same test: a change of mode while it is out switches both.
TEST_F(SubtitlePanelX11, HostsTheFloatingSubtitlesInTheLayoutOfItsTitle)
{
    launch();
    show();
    SubtitlePanel* panel = subtitlePanel();
    auto* content = qobject_cast<FloatingSubtitles*>(panel->content());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->geometry(), panel->rect());
    EXPECT_NE(find(content, QStringLiteral("transcript-pane")), nullptr);

    show(TranslationMode::media, true);
    EXPECT_EQ(panel->content(), content) << "put in once";
    EXPECT_NE(find<MiniPlayerLayout>(content, QStringLiteral("mini-player-layout")), nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Mini player"));

    TranslationSessionHost(translations.get()).setMode(TranslationMode::systemAudio);
    EXPECT_FALSE(translations->usesMiniPlayer());
    EXPECT_NE(find(content, QStringLiteral("transcript-pane")), nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Floating subtitles"));
    EXPECT_EQ(panel->minimumSize(), QSize(360, 200));
    takeScreenshot(*panel, QStringLiteral("shell-floating-subtitles"), Qt::gray);
}

struct SavedFrameCase
{
    const char* name;
    const char* saved;
    bool used;
};

class SubtitleSavedFrameX11 : public SubtitlePanelX11, public ::testing::WithParamInterface<SavedFrameCase>
{
};

// A saved frame is used when it lies on a screen; otherwise the default frame is.
TEST_P(SubtitleSavedFrameX11, IsUsedOnlyWhenItLiesOnAScreen)
{
    settings->setValue(QStringLiteral("Quibrel.Subtitles.UserFrame"), QString::fromLatin1(GetParam().saved));
    launch();
    show();
    const QRect expected =
        GetParam().used ? *PanelGeometry::frameFromText(QString::fromLatin1(GetParam().saved))
                        : PanelGeometry::defaultSubtitleFrame(PanelGeometry::SubtitleLayout::subtitles, available());
    EXPECT_EQ(subtitlePanel()->geometry(), expected);
}

INSTANTIATE_TEST_SUITE_P(Frames, SubtitleSavedFrameX11,
                         ::testing::Values(SavedFrameCase{"onScreen", "100 120 600 320", true},
                                           SavedFrameCase{"offEveryScreen", "5000 5000 600 320", false},
                                           SavedFrameCase{"unreadable", "wide and tall", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hiding remembers the frame, under its key too; showing again restores it, kept on screen.
TEST_F(SubtitlePanelX11, HidingAndShowingKeepsTheFrame)
{
    launch();
    show();
    SubtitlePanel* panel = subtitlePanel();
    const QRect moved(200, 150, 500, 260);
    panel->setGeometry(moved);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->geometry() == moved; }));
    hide();
    EXPECT_EQ(settings->value(QStringLiteral("Quibrel.Subtitles.UserFrame")).toString(),
              QStringLiteral("200 150 500 260"));
    translations->presentation()->toggleOverlay();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_EQ(panel->geometry(), moved);

    // Dragged partly off the screen, it is pulled back inside.
    panel->setGeometry(available().right() - 100, 150, 500, 260);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->geometry().right() == available().right(); }));
}

// Another application becoming active is asked to build its accessibility tree, only for a signed-in
// user and never for this program itself.
TEST_F(AppDelegateX11, AnotherApplicationBecomingActiveIsAskedForItsTreeWhenSignedIn)
{
    reader->tree = FocusedElementReader::TreeRequest::available;
    launch();
    emit events->applicationActivated(4242);
    ASSERT_TRUE(settle([] { return true; }));
    EXPECT_EQ(reader->treeRequests, 0) << "signed out";

    openStore();
    emit events->applicationActivated(QCoreApplication::applicationPid());
    emit events->applicationActivated(4242);
    ASSERT_TRUE(settle([this] { return reader->treeRequests > 0; }));
    EXPECT_EQ(reader->treeRequests, 1);
}

// A menu that opens while the bar is open holds it open; once the menu closes and the pointer is
// elsewhere, the bar collapses.
TEST_F(AppDelegateX11, AMenuOpenedOverTheBarHoldsItOpen)
{
    launch();
    openStore();
    model->bar()->setBarHovered(true);
    QMenu menu;
    menu.addAction(QStringLiteral("Original"));
    menu.popup(available().center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    model->bar()->setBarHovered(false);
    clock->advance(1s);
    EXPECT_TRUE(model->bar()->floatingBarExpanded());

    menu.hide();
    ASSERT_TRUE(settle([this] { return !model->bar()->floatingBarExpanded(); }));
}

// The settings window shows the account while nobody is signed in and the preferences once a user
// is, decided when it opens.
TEST_F(AppDelegateX11, SettingsShowTheAccountOrThePreferencesByTheUser)
{
    launch();
    QTest::keyClick(window.get(), Qt::Key_Comma, Qt::ControlModifier);
    auto* settings = find<SettingsWindow>(window.get(), QStringLiteral("settingsWindow"));
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    EXPECT_EQ(settings->size(), QSize(660, 640));
    EXPECT_EQ(settings->widget()->objectName(), QStringLiteral("accountView"));
    takeScreenshot(*settings, QStringLiteral("shell-settings-account"), Qt::white);

    openStore();
    EXPECT_EQ(settings->widget()->objectName(), QStringLiteral("accountView")) << "kept until opened again";
    // Opened again, as Ctrl+, opens it.
    find<QAction>(window.get(), QStringLiteral("openSettingsAction"))->trigger();
    EXPECT_EQ(settings->widget()->objectName(), QStringLiteral("preferencesView"));
}

// The panel shows without taking the focus from the window the user works in; a click on one of its
// controls gives that control the keyboard.
TEST_F(SubtitlePanelX11, TakesTheKeyboardOnlyWhenOneOfItsControlsIsClicked)
{
    FocusedTestWindow focused;
    ASSERT_TRUE(focused.showFocused());
    launch();
    ASSERT_TRUE(focused.showFocused());
    auto* content = new QWidget();
    auto* field = new QLineEdit(content);
    field->setGeometry(20, 20, 200, 30);
    show();
    SubtitlePanel* panel = subtitlePanel();
    panel->setContent(content);
    ASSERT_TRUE(XTestPointer().waitForWindowManager());
    EXPECT_TRUE(focused.isActiveWindow());
    EXPECT_FALSE(acceptsKeyboard(panel));

    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus() && panel->isActiveWindow(); }));
    EXPECT_TRUE(acceptsKeyboard(panel));

    ASSERT_TRUE(focused.showFocused());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !acceptsKeyboard(panel); }));
}

// The controls of the floating subtitles: invisible while the pointer is away and nothing is focused,
// shown at once when the pointer comes in. Pressing one gives the panel the keyboard and that control
// the focus, which keeps them shown with the pointer away; the focus leaving hides them.
TEST_F(SubtitlePanelX11, TheControlsShowOnHoverAndWhileOneOfThemHasTheFocus)
{
    XTestPointer pointer;
    ASSERT_TRUE(pointer.isOpen());
    FocusedTestWindow focused;
    launch();
    ASSERT_TRUE(focused.showFocused());
    show();
    SubtitlePanel* panel = subtitlePanel();
    auto* content = qobject_cast<FloatingSubtitles*>(panel->content());
    ASSERT_NE(content, nullptr);
    const QRect frame = panel->frameGeometry();
    const QPoint away = frame.bottomRight() + QPoint(40, 40);
    pointer.moveTo(away);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !content->underMouse(); }));
    const QWidget* controls = find(content, QStringLiteral("floating-controls"));
    ASSERT_NE(controls, nullptr);
    const QPoint at = controls->mapTo(panel, QPoint(controls->width() / 2, controls->height() / 2));
    const auto capsule = [&] {
        return takeScreenshot(*panel, QStringLiteral("shell-floating-controls"), Qt::gray).pixelColor(at);
    };
    // The same point as drawn now, without keeping a picture of it.
    const auto drawnCapsule = [&] {
        QCoreApplication::processEvents();
        QImage image(panel->size(), QImage::Format_ARGB32);
        image.fill(Qt::gray);
        panel->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(at);
    };
    EXPECT_EQ(capsule(), FloatingSubtitles::background()) << "invisible";

    pointer.moveTo(panel->mapToGlobal(QPoint(panel->width() / 2, panel->height() / 2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->underMouse(); }));
    EXPECT_NE(capsule(), FloatingSubtitles::background());
    pointer.moveTo(away);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !content->underMouse(); }));
    EXPECT_EQ(drawnCapsule(), FloatingSubtitles::background());

    // A press on "Close floating window", released away from it so that it does not act.
    auto* close = find<PlainToolButton>(content, QStringLiteral("floating-close"));
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(acceptsKeyboard(panel));
    pointer.moveTo(close->mapToGlobal(QPoint(close->width() / 2, close->height() / 2)));
    pointer.press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return close->hasFocus() && panel->isActiveWindow(); }));
    EXPECT_TRUE(acceptsKeyboard(panel));
    pointer.moveTo(away);
    pointer.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !content->underMouse(); }));
    EXPECT_TRUE(translations->presentation()->overlayVisible());
    EXPECT_TRUE(close->hasFocus());
    EXPECT_NE(drawnCapsule(), FloatingSubtitles::background()) << "focused, with the pointer away";

    ASSERT_TRUE(focused.showFocused());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !close->hasFocus(); }));
    EXPECT_EQ(drawnCapsule(), FloatingSubtitles::background());
    EXPECT_FALSE(acceptsKeyboard(panel));
}

// The mini player takes the one video view while the panel is out, and "Return to translation" hands
// it back to the workspace with the panel hidden.
TEST_F(SubtitlePanelX11, TheMiniPlayerHoldsTheVideoUntilReturnToTranslation)
{
    launch();
    show(TranslationMode::media, true);
    auto* content = qobject_cast<FloatingSubtitles*>(subtitlePanel()->content());
    ASSERT_NE(content, nullptr);
    ASSERT_NE(find<MiniPlayerLayout>(content, QStringLiteral("mini-player-layout")), nullptr);
    EXPECT_NE(qobject_cast<NativeMediaPlayer*>(
                  find<MiniPlayerLayout>(content, QStringLiteral("mini-player-layout"))->video()),
              nullptr);

    QTest::mouseClick(find(content, QStringLiteral("floating-return")), Qt::LeftButton);
    EXPECT_FALSE(translations->presentation()->overlayVisible());
    EXPECT_TRUE(translations->workspacePresented());
    EXPECT_FALSE(subtitlePanel()->isVisible());
    EXPECT_EQ(find<MiniPlayerLayout>(content, QStringLiteral("mini-player-layout"))->video(), nullptr);
    EXPECT_EQ(model->page(), AppModel::Page::localVideo);
}

// The bar in its panel: another application keeps the active window and the keyboard focus while the
// pointer opens the bar and the first click on "Start dictation" starts; the desktop shows through
// the corners the glass leaves out.
TEST_F(AppDelegateX11, TheBarActsOnTheFirstClickAndLeavesTheFocusWhereItWas)
{
    XTestPointer pointer;
    TextFieldFixture fields;
    ASSERT_TRUE(pointer.isOpen());
    ASSERT_TRUE(fields.start());
    pointer.moveTo({5, 5});
    launch();
    openStore();
    model->bar()->setShowBar(true);
    DictationPanel* panel = barPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    ASSERT_NE(panel->findChild<FirstClickHostingView*>(), nullptr);
    // A coloured window under the bar stands for the desktop, which the corners must show.
    const QRect open = PanelGeometry::barFrame(available(), QSize(252, 44));
    const QColor desktopColor(200, 40, 40);
    QWidget backdrop(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    backdrop.setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette colours = backdrop.palette();
    colours.setColor(QPalette::Window, desktopColor);
    backdrop.setPalette(colours);
    backdrop.setAutoFillBackground(true);
    backdrop.setGeometry(open.adjusted(-20, -20, 20, 20));
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    panel->raise();
    ASSERT_TRUE(fields.focus(QStringLiteral("plain")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pointer.activeWindow() == fields.window(); }));
    ASSERT_TRUE(pointer.waitForWindowManager());
    QScreen* screen = QGuiApplication::primaryScreen();
    const auto grabOpen = [&] {
        return screen->grabWindow(0, open.x(), open.y(), open.width(), open.height()).toImage();
    };
    QImage desktop;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        desktop = grabOpen();
        return desktop.pixelColor(0, 0) == desktopColor;
    }));

    pointer.moveTo(panel->geometry().center());
    ASSERT_TRUE(settle([&] { return panel->geometry() == open; }));
    auto* start = panel->findChild<QWidget*>(QStringLiteral("startDictation"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->isVisible(); }));
    // Once the open bar's glass is on the screen, its corners are read.
    QImage shown;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shown = grabOpen();
        return shown.pixelColor(open.width() / 2, 2) != desktopColor;
    }));
    EXPECT_EQ(shown.pixelColor(0, 0), desktop.pixelColor(0, 0)) << "the corner shows the desktop";
    EXPECT_EQ(shown.pixelColor(open.width() - 1, open.height() - 1),
              desktop.pixelColor(open.width() - 1, open.height() - 1));
    EXPECT_NE(shown.pixelColor(open.width() / 2, 2), desktopColor) << "the glass covers the middle";
    const QString folder = qEnvironmentVariable("QUIBREL_SCREENSHOTS", QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    shown.save(QDir(folder).filePath(QStringLiteral("shell-bar-on-the-desktop.png")));
    takeScreenshot(*panel, QStringLiteral("shell-bar-open"), Qt::white);

    pointer.click(start->mapToGlobal(start->rect().center()));
    ASSERT_TRUE(settle([this] { return model->dictation()->phase() == DictationPhase::listening; }));
    // Whatever the window manager does with the click, it has done by now.
    ASSERT_TRUE(pointer.waitForWindowManager());
    EXPECT_EQ(pointer.activeWindow(), fields.window());
    EXPECT_FALSE(panel->isActiveWindow());

    // The field still has the keyboard: a key typed now lands in it.
    XTestKeyboard keyboard;
    constexpr unsigned long letterA = 0x61;
    keyboard.pressKeysym(letterA);
    keyboard.releaseKeysym(letterA);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fields.value(QStringLiteral("plain")) == QStringLiteral("a"); }));
    model->dictation()->resetDictation();
}

// Where the desktop shows a window's transparent parts through, the bar's whole panel is its hit
// area: the pointer entering the collapsed panel at its corner, far from the chip, opens the bar, and
// a press in a corner of the open bar, outside its rounded glass, reaches it.
TEST_F(AppDelegateX11, SeenThroughTheWholePanelAnswersThePointer)
{
    CompositorStandIn compositor;
    ASSERT_TRUE(compositor.isRunning());
    XTestPointer pointer;
    ASSERT_TRUE(pointer.isOpen());
    launch();
    openStore();
    model->bar()->setShowBar(true);
    DictationPanel* panel = barPanel();
    ASSERT_TRUE(settle([&] { return panel->isVisible() && panel->size() == QSize(56, 20); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_TRUE(panel->mask().isEmpty()) << "not cut to the chip";
    ASSERT_TRUE(QTest::qWaitFor([&] { return pointer.windowGeometry(panel->winId()) == panel->geometry(); }));
    auto* host = panel->findChild<FirstClickHostingView*>();
    ASSERT_NE(host, nullptr);

    pointer.moveTo(panel->geometry().topLeft() + QPoint(1, 1));
    ASSERT_TRUE(settle([this] { return model->bar()->floatingBarExpanded(); }));
    const QRect open = PanelGeometry::barFrame(available(), QSize(252, 44));
    ASSERT_TRUE(settle([&] { return panel->geometry() == open; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pointer.windowGeometry(panel->winId()) == open; }));
    EXPECT_TRUE(panel->mask().isEmpty()) << "not cut to the glass";

    QSignalSpy reports(host, &FirstClickHostingView::hoverChanged);
    pointer.moveTo(open.topLeft() + QPoint(1, 1));
    // The motion is on the server once moveTo returns; a round trip of the application's own
    // connection brings what came of it here, so that only the press's reports are counted below.
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    reports.clear();
    pointer.press();
    ASSERT_TRUE(reports.wait(2000) || !reports.isEmpty()) << "the press in the corner reaches the bar";
    EXPECT_EQ(reports.takeFirst().at(0).toBool(), true);
    pointer.release();
    EXPECT_TRUE(model->bar()->floatingBarExpanded());
    pointer.moveTo({5, 5});
}

// A provider's sign-in presents over the main window, which the delegate hands the model when the
// model asks for the window: the sign-in starts instead of ending as "Unable to start sign-in".
TEST_F(AppDelegateX11, AProviderSignInPresentsOverTheMainWindow)
{
    providerBrowserOpens = true;
    launch();
    auto signIn = model->account()->signInWithProvider(MacLoginProvider::apple);
    EXPECT_EQ(model->account()->authenticationWindow, window->windowHandle());
    EXPECT_TRUE(model->account()->accountBusy());
    EXPECT_EQ(model->message(), std::nullopt);
    providerLogin->cancel();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !model->account()->accountBusy(); }));
}

// The main window holds the issue banner while there is an issue, and presents the details sheet
// while the model asks for it, a new one each time.
TEST_F(AppDelegateX11, TheMainWindowHostsTheIssueBannerAndSheet)
{
    launch();
    openStore();
    EXPECT_TRUE(find<InputIssueBanner>(window.get(), QStringLiteral("inputIssueBanner"))->isHidden());
    microphonePermission->authorized = false;
    model->dictation()->startDictation(false);
    ASSERT_TRUE(settle([this] { return model->dictation()->inputIssue().has_value(); }));
    EXPECT_FALSE(find<InputIssueBanner>(window.get(), QStringLiteral("inputIssueBanner"))->isHidden());
    takeScreenshot(*window, QStringLiteral("shell-main-window-issue"), Qt::white);

    model->dictation()->setShowInputFailure(true);
    InputIssueView* sheet = shownIn<InputIssueView>(*window, QStringLiteral("inputIssueDetails"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->parentWidget()->window(), window.get());
    takeScreenshot(*sheet, QStringLiteral("shell-issue-sheet"), Qt::white);
    sheet->reject();
    EXPECT_FALSE(model->dictation()->showInputFailure());

    model->dictation()->setShowInputFailure(true);
    EXPECT_NE(shownIn<InputIssueView>(*window, QStringLiteral("inputIssueDetails")), nullptr);
    model->dictation()->setShowInputFailure(false);
    EXPECT_EQ(shownIn<InputIssueView>(*window, QStringLiteral("inputIssueDetails")), nullptr);
}

TEST_F(AppDelegateX11, TheModelsFullScreenFlagOpensAndClosesTheMediaWindow)
{
    launch();
    const TranslationSessionHost host(translations.get());
    host.setMode(TranslationMode::media);
    host.setFileURL(QUrl::fromLocalFile(QStringLiteral("/tmp/film.mp4")));
    host.setMediaHasVideo(true);

    ASSERT_EQ(topLevel<QWidget>("full-screen-window"), nullptr);
    translations->presentation()->setFullScreen(true);
    const QPointer<QWidget> media = topLevel<QWidget>("full-screen-window");
    ASSERT_FALSE(media.isNull());
    EXPECT_EQ(media->windowTitle(), QStringLiteral("film.mp4"));
    EXPECT_EQ(media->screen(), window->screen());
    EXPECT_TRUE(media->windowState() & Qt::WindowFullScreen);

    translations->presentation()->setFullScreen(false);
    ASSERT_FALSE(media.isNull());
    EXPECT_FALSE(media->isVisible());
    EXPECT_FALSE(translations->presentation()->fullScreenPresented());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(media.isNull());
}
