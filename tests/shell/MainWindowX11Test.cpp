#include "MainWindowFixture.h"
#include "ShownScreen.h"

#include "dictation/SidebarPages.h"
#include "shell/MainWindow.h"
#include "shell/SettingsWindow.h"
#include "support/AppModelTesting.h"
#include "support/FakeFocusedElementReader.h"
#include "support/FindWidget.h"
#include "support/PixelProbe.h"
#include "support/ScriptedTranslationFlow.h"
#include "support/WidgetScreenshot.h"
#include "translation/TranslationModel.h"
#include "ui/dictation/InputJourneyView.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/PlainToolButton.h"
#include "ui/kit/SymbolView.h"
#include "ui/main/DetailColumn.h"
#include "ui/main/HelpSheet.h"
#include "ui/main/MessageBanner.h"
#include "ui/main/PageBanners.h"
#include "ui/main/PreferencesView.h"
#include "ui/main/ResultView.h"
#include "ui/main/SidebarAccountMenu.h"
#include "ui/main/SidebarColumn.h"
#include "ui/main/SidebarRow.h"
#include "ui/main/SignInScreen.h"
#include "ui/main/SyncConflictCard.h"
#include "ui/onboarding/OnboardingPrimaryButton.h"
#include "ui/onboarding/ProductOnboardingView.h"
#include "ui/translation/TranslationHistoryList.h"
#include "ui/translation/TranslationHistoryOpenButton.h"
#include "ui/translation/TranslationHistoryRow.h"
#include "ui/translation/TranslationView.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Page = AppModel::Page;

// The real main window at its first size.
class MainWindowX11 : public MainWindowFixture
{
public:
    void open()
    {
        window = std::make_unique<MainWindow>(*model, clock);
        window->resize(MainWindow::defaultSize);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    ShownScreen screen() const { return shownScreen(*window); }
    ProductOnboardingView* tour() const
    {
        return shownIn<ProductOnboardingView>(*window, QStringLiteral("onboarding"));
    }
    InputJourneyView* guide() const { return shownIn<InputJourneyView>(*window, QStringLiteral("inputJourney")); }
    SidebarColumn& sidebar() const { return *find<SidebarColumn>(window.get(), QStringLiteral("sidebar")); }
    // The sidebar's page rows in their order, and the row of a page, found by name.
    QList<SidebarRow*> sidebarRows() const { return sidebar().findChildren<SidebarRow*>(); }
    SidebarRow* sidebarRow(Page page) const
    {
        return find<SidebarRow>(&sidebar(), QStringLiteral("nav-") + SidebarPages::rawValue(page));
    }
    DetailColumn& detail() const { return *find<DetailColumn>(window.get(), QStringLiteral("detail")); }
    // The scrolled page's area now, null on a page that does not scroll.
    QScrollArea* pageScroll() const { return shownIn<QScrollArea>(*window, QStringLiteral("pageScroll")); }
    HelpSheet* helpSheet() const { return shownIn<HelpSheet>(*window, QStringLiteral("helpSheet")); }
    SignInScreen* signInScreen() const { return shownIn<SignInScreen>(*window, QStringLiteral("signInScreen")); }
    PageBanners* banners() const { return find<PageBanners>(&detail(), QStringLiteral("pageBanners")); }

    // Completes the tour from its last page's own button.
    void completeTour()
    {
        AppModelTesting::placeProductJourney(
            *model, ProductJourney{ProductJourney::Page::ready, ProductJourney::Demo::read, false});
        ProductOnboardingView* shownTour = tour();
        ASSERT_NE(shownTour, nullptr);
        auto* next = find<QAbstractButton>(shownTour, QStringLiteral("onboarding-next"));
        QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    }

    // Drags the splitter's handle by `dx` as a mouse would.
    void dragSplitter(int dx)
    {
        QSplitterHandle* handle = find<QSplitter>(window.get(), QStringLiteral("columns"))->handle(1);
        const QPoint from = handle->rect().center();
        const QPoint to = from + QPoint(dx, 0);
        const auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    bool beginTranslation(TranslationMode mode)
    {
        translations->begin(mode);
        return settle([this] { return translations->state() == TranslationModel::State::running; });
    }

    void pauseTranslation() { awaitTask(translations->stop(true)); }

    // Whether the row shows the highlight's soft fill (not the fainter one of a hovered row), read at
    // its left edge, clear of the icon, as drawn over white.
    static bool highlightedOnScreen(SidebarRow& row)
    {
        QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        row.render(&image, {}, {}, QWidget::DrawChildren);
        return static_cast<bool>(pixelNear(image, SidebarRow::horizontalInset / 2, row.height() / 2,
                                           over(Palette::primary(appearanceOf(&row), 0.09), Qt::white)));
    }

    // Chooses "Help" in the account menu.
    void openHelp() const { find<QAction>(&sidebar(), QStringLiteral("nav-help"))->trigger(); }

    bool helpShowing() const { return helpSheet() != nullptr; }

    // What a screen reader hears of the red dot of a running translation.
    static bool showsLiveIndicator(const SidebarRow& row)
    {
        return row.accessibleDescription() == QStringLiteral("Translating");
    }

    void screenshots(const QString& name)
    {
        QCoreApplication::processEvents();
        screenshotsInLightAndDark(*window, *appearance, name, [](bool dark) {
            return Palette::pageBackground(dark ? Appearance::dark : Appearance::light);
        });
    }
};

// A first launch without a session shows the tour; completing it stores that it was seen and shows
// the sign-in screen. Signed out, neither the guide nor the two columns ever show (the columns are not
// even made), whatever the model's page.
TEST_F(MainWindowX11, SignedOutTheTourThenTheSignInScreen)
{
    settings->remove(QStringLiteral("product.guide.v1"));
    start();
    ASSERT_NE(model->productJourney(), std::nullopt);
    open();
    EXPECT_EQ(screen(), ShownScreen::tour);
    ASSERT_NE(tour(), nullptr);
    EXPECT_EQ(tour()->geometry(), window->rect());
    screenshots(QStringLiteral("main-window-tour"));

    completeTour();
    EXPECT_EQ(screen(), ShownScreen::signIn);
    settings->sync();
    EXPECT_TRUE(settings->value(QStringLiteral("product.guide.v1")).toBool());
    ASSERT_NE(signInScreen(), nullptr);
    EXPECT_TRUE(signInScreen()->isVisible());
    EXPECT_EQ(signInScreen()->geometry(), window->rect());
    screenshots(QStringLiteral("main-window-sign-in"));

    AppModelTesting::placeInputJourney(*model, InputJourney{});
    for (const Page page : SidebarPages::pages) {
        model->setPage(page);
        EXPECT_EQ(screen(), ShownScreen::signIn) << SidebarPages::rawValue(page).toStdString();
        // Not even made: a signed-out start never pays for them.
        EXPECT_EQ(window->findChild<QSplitter*>(QStringLiteral("columns")), nullptr);
        EXPECT_EQ(window->findChild<InputJourneyView*>(), nullptr);
    }
}

// A build with no service address says so on the account page instead of failing request by request.
TEST_F(MainWindowX11, AnUnconfiguredServiceIsNamedOnTheAccountPage)
{
    startSignedIn();
    MainWindow unconfigured(*model, clock, false);
    unconfigured.resize(MainWindow::defaultSize);
    // Page views are made once the window shows.
    unconfigured.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&unconfigured));
    model->setPage(AppModel::Page::account);
    const QPointer<QLabel> detail = unconfigured.findChild<QLabel*>(QStringLiteral("pageDetail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_TRUE(detail->text().contains(QStringLiteral("No service is configured")));
    takeScreenshot(unconfigured, QStringLiteral("shell-account-unconfigured"), Qt::white);

    model->setPage(AppModel::Page::home);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(detail.isNull());
}

// Signed in with both the tour and the guide pending, the tour comes first, then the guide, then
// the two columns.
TEST_F(MainWindowX11, SignedInTheTourThenTheGuideThenTheColumns)
{
    startSignedIn();
    open();
    EXPECT_EQ(screen(), ShownScreen::columns);
    AppModelTesting::placeInputJourney(*model, InputJourney{});
    AppModelTesting::placeProductJourney(*model, ProductJourney{});
    EXPECT_EQ(screen(), ShownScreen::tour);
    EXPECT_EQ(guide(), nullptr);

    completeTour();
    EXPECT_EQ(screen(), ShownScreen::guide);
    ASSERT_NE(guide(), nullptr);

    model->journeys()->finishInputJourney(false);
    EXPECT_EQ(screen(), ShownScreen::columns);
    EXPECT_TRUE(find<QSplitter>(window.get(), QStringLiteral("columns"))->isVisible());
}

// The sidebar starts 240 wide and a drag keeps it within 220 to 280 and the page at least 550; the
// window itself stays at least 850 x 640. Ctrl+, opens the settings with the preferences.
TEST_F(MainWindowX11, TheColumnsKeepTheirBoundsAndCtrlCommaOpensThePreferences)
{
    startSignedIn();
    open();
    EXPECT_EQ(window->minimumSize(), QSize(850, 640));
    EXPECT_EQ(window->size(), QSize(1000, 730));
    EXPECT_EQ(sidebar().width(), 240);

    for (const int dx : {200, -200, 30}) {
        dragSplitter(dx);
        EXPECT_GE(sidebar().width(), 220) << dx;
        EXPECT_LE(sidebar().width(), 280) << dx;
        EXPECT_GE(detail().width(), 550) << dx;
    }
    dragSplitter(200);
    EXPECT_EQ(sidebar().width(), 280);
    window->resize(850, 640);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->width() == 850; }));
    EXPECT_GE(detail().width(), 550);
    EXPECT_GE(sidebar().width(), 220);

    // The shortcut belongs to the window: it answers only once the window manager has made it active.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Comma, Qt::ControlModifier);
    auto* settingsWindow = find<SettingsWindow>(window.get(), QStringLiteral("settingsWindow"));
    ASSERT_NE(settingsWindow, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settingsWindow));
    EXPECT_EQ(settingsWindow->widget()->objectName(), QStringLiteral("preferencesView"));
    EXPECT_NE(settingsWindow->widget()->findChild<PreferencesView*>(), nullptr);
    settingsWindow->close();
}

// The rows in order; on a voice-input page the keyboard row is the highlighted one, in medium weight;
// a click on it that the model refuses (a dictation runs) moves neither the page nor the highlight.
TEST_F(MainWindowX11, SidebarRowsFollowTheModelsPage)
{
    startSignedIn();
    open();
    QStringList names;
    for (const SidebarRow* row : sidebarRows()) {
        names.append(row->objectName());
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("nav-translation"), QStringLiteral("nav-home"),
                                  QStringLiteral("nav-crossApp"), QStringLiteral("nav-localVideo"),
                                  QStringLiteral("nav-history")}));

    model->setPage(Page::dictionary);
    for (SidebarRow* row : sidebarRows()) {
        const bool home = row->page() == Page::home;
        EXPECT_EQ(highlightedOnScreen(*row), home) << row->objectName().toStdString();
        EXPECT_EQ(row->font().weight(), home ? QFont::Medium : QFont::Normal);
    }
    EXPECT_TRUE(find<PlainToolButton>(&detail(), QStringLiteral("keyboard-tool-back"))->isVisible());
    QCoreApplication::processEvents();
    const LightAndDark shots =
        screenshotsInLightAndDark(*window, *appearance, QStringLiteral("main-window-dictionary"), [](bool dark) {
            return Palette::pageBackground(dark ? Appearance::dark : Appearance::light);
        });
    // The tiles' colours, read 2 pixels inside the top edge of each 22-pixel tile, clear of its symbol.
    const auto tileAt = [this](const QImage& shot, Page page) {
        const SidebarRow* row = sidebarRow(page);
        return shot.pixelColor(
            row->mapTo(window.get(), QPoint(SidebarRow::horizontalInset + 14, row->height() / 2 - 9)));
    };
    EXPECT_EQ(tileAt(shots.light, Page::home), QColor(160, 160, 165));
    EXPECT_EQ(tileAt(shots.dark, Page::home), QColor(Qt::white));
    EXPECT_EQ(tileAt(shots.light, Page::localVideo), QColor(255, 149, 0));
    EXPECT_EQ(tileAt(shots.dark, Page::translation), Palette::destructive(Appearance::dark));
    QTest::mouseClick(find<PlainToolButton>(&detail(), QStringLiteral("keyboard-tool-back")), Qt::LeftButton);
    EXPECT_EQ(model->page(), Page::home);

    SidebarRow* crossApp = sidebarRow(Page::crossApp);
    QTest::mouseClick(crossApp, Qt::LeftButton);
    EXPECT_EQ(model->page(), Page::crossApp);
    EXPECT_TRUE(highlightedOnScreen(*crossApp));

    model->dictation()->startDictation(false);
    ASSERT_TRUE(settle([this] { return model->dictation()->phase() == DictationPhase::listening; }));
    SidebarRow* keyboard = sidebarRow(Page::home);
    QTest::mouseClick(keyboard, Qt::LeftButton);
    EXPECT_EQ(model->page(), Page::crossApp);
    EXPECT_TRUE(highlightedOnScreen(*crossApp));
    EXPECT_FALSE(highlightedOnScreen(*keyboard));
}

struct LiveDotCase
{
    TranslationMode mode;
    Page page;
};

class MainWindowLiveDotX11 : public MainWindowX11, public ::testing::WithParamInterface<LiveDotCase>
{
};

// The red dot marks the row of the running session's kind and goes while it is paused; paused, the
// tour cannot be replayed from the menu or the help sheet, while the help sheet's guide button stays.
TEST_P(MainWindowLiveDotX11, MarksTheRowOfTheRunningSessionUntilPaused)
{
    startSignedIn();
    open();
    ASSERT_TRUE(beginTranslation(GetParam().mode));
    for (const SidebarRow* row : sidebarRows()) {
        EXPECT_EQ(showsLiveIndicator(*row), row->page() == GetParam().page) << row->objectName().toStdString();
    }
    EXPECT_FALSE(find<QAction>(&sidebar(), QStringLiteral("nav-onboarding"))->isEnabled());
    if (GetParam().mode == TranslationMode::conversation) {
        model->setPage(Page::translation);
        screenshots(QStringLiteral("main-window-conversation"));
    }

    pauseTranslation();
    ASSERT_EQ(translations->state(), TranslationModel::State::paused);
    for (const SidebarRow* row : sidebarRows()) {
        EXPECT_FALSE(showsLiveIndicator(*row)) << row->objectName().toStdString();
    }
    EXPECT_FALSE(find<QAction>(&sidebar(), QStringLiteral("nav-onboarding"))->isEnabled());
    openHelp();
    HelpSheet* help = helpSheet();
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(find<ActionButton>(help, QStringLiteral("helpExplore"))->isEnabled());
    EXPECT_TRUE(find<ActionButton>(help, QStringLiteral("helpSetupGuide"))->isEnabled());
    EXPECT_TRUE(find<ActionButton>(help, QStringLiteral("helpContact"))->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Modes, MainWindowLiveDotX11,
                         ::testing::Values(LiveDotCase{TranslationMode::conversation, Page::translation},
                                           LiveDotCase{TranslationMode::systemAudio, Page::crossApp}));

// The account menu's entries act on the model: the account and settings pages, the contact page.
TEST_F(MainWindowX11, TheAccountMenusEntriesActOnTheModel)
{
    startSignedIn();
    open();
    EXPECT_EQ(find<SidebarAccountMenu>(&sidebar(), QStringLiteral("sidebarAccountMenu"))->popupMode(),
              QToolButton::InstantPopup);
    QStringList entries;
    for (const QAction* action : find<QMenu>(&sidebar(), QStringLiteral("sidebarAccountMenuEntries"))->actions()) {
        entries.append(action->isSeparator() ? QStringLiteral("-") : action->objectName());
    }
    EXPECT_EQ(entries, (QStringList{QStringLiteral("nav-account"), QStringLiteral("nav-settings"), QStringLiteral("-"),
                                    QStringLiteral("nav-onboarding"), QStringLiteral("nav-help"),
                                    QStringLiteral("nav-feedback")}));

    find<QAction>(&sidebar(), QStringLiteral("nav-account"))->trigger();
    EXPECT_EQ(model->page(), Page::account);
    find<QAction>(&sidebar(), QStringLiteral("nav-settings"))->trigger();
    EXPECT_EQ(model->page(), Page::settings);
    find<QAction>(&sidebar(), QStringLiteral("nav-feedback"))->trigger();
    ASSERT_EQ(openedURLs.size(), 1);
    EXPECT_EQ(openedURLs[0].path(), QStringLiteral("/contact-us"));
    find<QAction>(&sidebar(), QStringLiteral("nav-onboarding"))->trigger();
    EXPECT_EQ(screen(), ShownScreen::tour);
}

// "Finish setup" shows while voice input is not ready (here the accessibility permission is
// missing) and opens the guide; it goes once everything is granted. The keyboard row, before the
// guide was completed, opens the guide too.
TEST_F(MainWindowX11, FinishSetupAndTheKeyboardRowLeadToTheGuideUntilInputIsReady)
{
    settings->remove(AppModel::inputGuideKey(user));
    startSignedIn();
    AppModelTesting::placeInputJourney(*model, std::nullopt);
    open();
    reader->trusted = false;
    awaitTask(model->refreshPermissions());
    ASSERT_FALSE(model->inputReady());
    EXPECT_TRUE(find<PlainToolButton>(&sidebar(), QStringLiteral("sidebarFinishSetup"))->isVisible());
    screenshots(QStringLiteral("main-window-finish-setup"));
    QTest::mouseClick(find<PlainToolButton>(&sidebar(), QStringLiteral("sidebarFinishSetup")), Qt::LeftButton);
    EXPECT_EQ(screen(), ShownScreen::guide);
    EXPECT_EQ(model->page(), Page::home);

    AppModelTesting::placeInputJourney(*model, std::nullopt);
    model->setPage(Page::translation);
    reader->trusted = true;
    awaitTask(model->refreshPermissions());
    ASSERT_TRUE(model->inputReady());
    EXPECT_FALSE(find<PlainToolButton>(&sidebar(), QStringLiteral("sidebarFinishSetup"))->isVisible());
    QTest::mouseClick(sidebarRow(Page::home), Qt::LeftButton);
    EXPECT_EQ(screen(), ShownScreen::guide) << "the guide was never completed";
}

// The last result belongs to the two columns: leaving them closes it and clears its flag.
TEST_F(MainWindowX11, LeavingTheColumnsClosesTheLastResult)
{
    startSignedIn();
    open();
    model->dictation()->setShowLastResult(true);
    const QPointer<ResultView> sheet = shownIn<ResultView>(*window);
    ASSERT_FALSE(sheet.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));

    AppModelTesting::placeInputJourney(*model, InputJourney{});
    EXPECT_EQ(screen(), ShownScreen::guide);
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    EXPECT_FALSE(model->dictation()->showLastResult());
}

// "Help" from the account menu opens the sheet, 520 wide, window-modal; "Contact support" opens the
// contact page and keeps it; Escape closes it and clears the flag.
TEST_F(MainWindowX11, TheHelpSheetOpensFromTheMenuAndClosesOnEscape)
{
    startSignedIn();
    open();
    openHelp();
    EXPECT_TRUE(helpShowing());
    HelpSheet* help = helpSheet();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    EXPECT_EQ(help->width(), 520);
    EXPECT_EQ(help->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(find<ActionButton>(help, QStringLiteral("helpExplore"))->isEnabled());
    screenshotsInLightAndDark(*help, *appearance, QStringLiteral("main-window-help"), [](bool dark) {
        return Palette::pageBackground(dark ? Appearance::dark : Appearance::light);
    });

    QTest::mouseClick(find<ActionButton>(help, QStringLiteral("helpContact")), Qt::LeftButton);
    ASSERT_EQ(openedURLs.size(), 1);
    EXPECT_EQ(openedURLs[0].path(), QStringLiteral("/contact-us"));
    EXPECT_TRUE(help->isVisible());

    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
    EXPECT_FALSE(helpShowing());

    // "Setup guide" closes the sheet and opens the guide over the window.
    openHelp();
    QTest::mouseClick(find<ActionButton>(helpSheet(), QStringLiteral("helpSetupGuide")), Qt::LeftButton);
    EXPECT_FALSE(helpShowing());
    EXPECT_EQ(screen(), ShownScreen::guide);

    // "Explore Quibrel" closes it and replays the tour over the whole window.
    model->journeys()->finishInputJourney(false);
    openHelp();
    QTest::mouseClick(find<ActionButton>(helpSheet(), QStringLiteral("helpExplore")), Qt::LeftButton);
    EXPECT_FALSE(helpShowing());
    EXPECT_EQ(screen(), ShownScreen::tour);
    ASSERT_NE(tour(), nullptr);
    EXPECT_TRUE(model->productJourney()->replay);
}

// Signing out returns the window to the sign-in screen from wherever it was: the sheet and the
// popover open over it close too.
TEST_F(MainWindowX11, SigningOutClosesEverySheetAndPopover)
{
    startSignedIn();
    open();
    auto* account = window->findChild<SidebarAccountMenu*>();
    ASSERT_NE(account, nullptr);
    ASSERT_NE(account->menu(), nullptr);
    account->menu()->popup(account->mapToGlobal(QPoint(0, account->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(account->menu()));
    openHelp();
    const QPointer<HelpSheet> help = helpSheet();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));

    awaitTask(model->account()->signOut());
    EXPECT_EQ(screen(), ShownScreen::signIn);
    EXPECT_TRUE(help.isNull() || !help->isVisible());
    EXPECT_FALSE(helpShowing());
    EXPECT_FALSE(account->menu()->isVisible());
    // Its flag went with it: asking for help again opens a sheet again.
    openHelp();
    EXPECT_TRUE(helpShowing());
}

// With nothing to say, the translation screen starts at the top edge of the page column; a message
// shows above it and on the scrolled pages, and dismissing it clears it for the sign-in screen too.
TEST_F(MainWindowX11, TheMessageBannerComesAndGoesWithTheMessage)
{
    startSignedIn();
    open();
    model->setMessage(std::nullopt);
    model->setPage(Page::translation);
    TranslationView* page = shownIn<TranslationView>(*window);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->mapTo(&detail(), QPoint(0, 0)), QPoint(0, 0));
    EXPECT_FALSE(banners()->isVisible());

    const QString text = QStringLiteral("The service could not be reached. Check the connection and try again; "
                                        "this sentence is long enough to wrap within the banner.");
    model->setMessage(text);
    QCoreApplication::processEvents();
    EXPECT_TRUE(banners()->isVisible());
    EXPECT_EQ(page->mapTo(&detail(), QPoint(0, 0)).y(), banners()->height());
    screenshots(QStringLiteral("main-window-translation-message"));

    model->setPage(Page::settings);
    MessageBanner* banner = find<MessageBanner>(banners(), QStringLiteral("messageBanner"));
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(find<KitLabel>(banner, QStringLiteral("messageText"))->text(), text);
    EXPECT_TRUE(find<KitLabel>(banner, QStringLiteral("messageText"))->textInteractionFlags() &
                Qt::TextSelectableByMouse);
    QTest::mouseClick(find<SymbolButton>(banner, QStringLiteral("messageDismiss")), Qt::LeftButton);
    EXPECT_EQ(model->message(), std::nullopt);
    EXPECT_FALSE(banners()->isVisible());

    model->account()->resetAccount();
    ASSERT_EQ(screen(), ShownScreen::signIn);
    EXPECT_FALSE(find<KitLabel>(signInScreen(), QStringLiteral("signInMessage"))->isVisible());
    model->setMessage(text);
    EXPECT_TRUE(find<KitLabel>(signInScreen(), QStringLiteral("signInMessage"))->isVisible());
}

// A local change the service refused shows the conflict card; a failing "Use cloud settings" keeps
// it and says why, and cannot be pressed again while it runs; a successful one removes it.
TEST_F(MainWindowX11, UseCloudSettingsResolvesTheConflict)
{
    startSignedIn();
    open();
    model->setPage(Page::settings);
    service.on("PATCH", QStringLiteral("/v1/input-preferences"),
               FakeService::Reply::json(R"({"code":"INPUT_REVISION_CONFLICT"})", 412));
    awaitTask(model->preferences()->setCustomPrompt(QStringLiteral("mine")));
    ASSERT_TRUE(
        settle([this] { return model->preferences()->hasSyncConflict() && !model->preferences()->syncBusy(); }));
    model->setMessage(std::nullopt);
    SyncConflictCard* card = find<SyncConflictCard>(banners(), QStringLiteral("syncConflictCard"));
    ASSERT_TRUE(card->isVisible());
    screenshots(QStringLiteral("main-window-settings-conflict"));

    const auto preferenceReads = [this] { return requestCount("GET", QStringLiteral("/v1/input-preferences")); };
    const qsizetype readsBefore = preferenceReads();
    service.enqueue("GET", QStringLiteral("/v1/input-preferences"),
                    FakeService::Reply::json(R"({"code":"INPUT_INTERNAL"})", 500));
    QTest::mouseClick(find<ActionButton>(card, QStringLiteral("syncConflictUseCloud")), Qt::LeftButton);
    EXPECT_TRUE(model->preferences()->syncBusy());
    EXPECT_FALSE(find<ActionButton>(card, QStringLiteral("syncConflictUseCloud"))->isEnabled());
    QTest::mouseClick(find<ActionButton>(card, QStringLiteral("syncConflictUseCloud")), Qt::LeftButton);
    ASSERT_TRUE(settle([this] { return !model->preferences()->syncBusy(); }));
    EXPECT_EQ(preferenceReads(), readsBefore + 1) << "one reload for two presses";
    EXPECT_TRUE(card->isVisible());
    ASSERT_NE(model->message(), std::nullopt);
    EXPECT_TRUE(find<MessageBanner>(banners(), QStringLiteral("messageBanner"))->isVisible());
    EXPECT_EQ(
        find<KitLabel>(find<MessageBanner>(banners(), QStringLiteral("messageBanner")), QStringLiteral("messageText"))
            ->text(),
        *model->message());
    EXPECT_TRUE(find<ActionButton>(card, QStringLiteral("syncConflictUseCloud"))->isEnabled());

    QTest::mouseClick(find<ActionButton>(card, QStringLiteral("syncConflictUseCloud")), Qt::LeftButton);
    ASSERT_TRUE(settle([this] { return !model->preferences()->syncBusy(); }));
    EXPECT_FALSE(model->preferences()->hasSyncConflict());
    EXPECT_FALSE(card->isVisible());
}

// Opening a saved conversation from the history lands on the real-time translation page; a scrolled
// page left scrolled does not carry its position to the next.
TEST_F(MainWindowX11, HistoryOpensOnTheModesPageAndScrolledPagesStartAtTheTop)
{
    TranslationRecord saved;
    saved.title = QStringLiteral("Meeting");
    saved.mode = TranslationMode::conversation;
    saved.source = QStringLiteral("en");
    saved.target = QStringLiteral("de");
    saved.date = QDateTime(QDate(2026, 3, 5), QTime(15, 42));
    translationHistory->reading.records = {saved};
    startSignedIn();
    open();

    model->setPage(Page::settings);
    QScrollArea* settingsScroll = pageScroll();
    ASSERT_NE(settingsScroll, nullptr);
    // The page's column takes the whole width up to 860, in the middle: here the whole width.
    QWidget* stack = settingsScroll->widget()->findChild<QWidget*>(QStringLiteral("pageStack"));
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->width(), std::min(settingsScroll->viewport()->width(), DetailColumn::maximumScrolledWidth));
    window->resize(1400, 730);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settingsScroll->viewport()->width() > 900; }));
    EXPECT_EQ(stack->width(), DetailColumn::maximumScrolledWidth);
    EXPECT_LE(std::abs(stack->geometry().center().x() - settingsScroll->viewport()->rect().center().x()), 1);
    window->resize(MainWindow::defaultSize);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() == MainWindow::defaultSize.width(); }));
    ASSERT_GT(settingsScroll->verticalScrollBar()->maximum(), 0);
    settingsScroll->verticalScrollBar()->setValue(settingsScroll->verticalScrollBar()->maximum());

    QTest::mouseClick(sidebarRow(Page::history), Qt::LeftButton);
    EXPECT_EQ(model->page(), Page::history);
    ASSERT_NE(pageScroll(), nullptr);
    EXPECT_EQ(pageScroll()->verticalScrollBar()->value(), 0);

    ASSERT_TRUE(settle([this] { return !translations->records().isEmpty(); }));
    auto* list = detail().findChild<TranslationHistoryList*>();
    ASSERT_NE(list, nullptr);
    const QList<TranslationHistoryRow*> rows =
        list->findChildren<TranslationHistoryRow*>(QStringLiteral("history-row"));
    ASSERT_EQ(rows.size(), 1);
    screenshots(QStringLiteral("main-window-history"));
    auto* openButton = find<TranslationHistoryOpenButton>(rows[0], QStringLiteral("history-open"));
    ASSERT_NE(openButton, nullptr);
    QTest::mouseClick(openButton, Qt::LeftButton, {}, QPoint(openButton->width() - 10, openButton->height() / 2));
    EXPECT_EQ(translations->mode(), TranslationMode::conversation);
    EXPECT_EQ(model->page(), Page::translation);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(shownIn<TranslationView>(*window), nullptr);
}

} // namespace
