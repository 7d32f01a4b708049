#include "ui/main/HomeView.h"
#include "ui/dictation/DictationViewFixture.h"

#include "support/FindWidget.h"
#include "translation/TranslationModel.h"
#include "ui/dictation/InputProductivityView.h"
#include "ui/dictation/LinkButton.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/KeyCap.h"
#include "ui/kit/SymbolView.h"
#include "ui/main/InputPreferencesLinks.h"
#include "ui/main/PracticeCard.h"
#include "ui/main/SetupChecklist.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {

// The home page in a scrolling window of its own with the page paddings, over the central model.
class HomeViewTest : public DictationViewFixture
{
public:
    void open()
    {
        window = std::make_unique<QScrollArea>();
        window->setWidgetResizable(true);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(32, 28, 32, 28);
        home = new HomeView(*model, page);
        column->addWidget(home);
        window->setWidget(page);
        // The page background is the screenshot's, as the main window's would be.
        page->setAutoFillBackground(false);
        window->viewport()->setAutoFillBackground(false);
        window->setFrameShape(QFrame::NoFrame);
        window->resize(720, 1000);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The platform's answers, then the model's refresh of its three flags.
    void permissions(bool microphone, bool trusted, bool shortcut)
    {
        microphonePermission->authorized = microphone;
        reader->trusted = trusted;
        keys->available = shortcut;
        auto refreshing = model->refreshPermissions();
        ASSERT_TRUE(serveUntil([&] {
            return model->microphoneAllowed() == microphone && model->accessibilityAllowed() == trusted &&
                   model->shortcutAvailable() == (trusted && shortcut);
        }));
    }

    void shoot(const QString& name)
    {
        screenshotsInLightAndDark(*window, *source, name, [](bool dark) { return pageBackground(dark); });
    }

    std::unique_ptr<QScrollArea> window;
    HomeView* home = nullptr;
};

// Microphone and Accessibility allowed but the shortcut unavailable: the checklist stays, with the
// check mark on Microphone and "Enable" on Accessibility. All three: no checklist and no space for it.
TEST_F(HomeViewTest, ChecklistFollowsThePermissions)
{
    permissions(true, true, false);
    open();
    auto* checklist = find<SetupChecklist>(home, QStringLiteral("setupChecklist"));
    ASSERT_TRUE(checklist->isVisible());
    EXPECT_TRUE(find<SymbolView>(checklist, QStringLiteral("setupMicrophoneDone"))->isVisible());
    EXPECT_EQ(find<SymbolView>(checklist, QStringLiteral("setupMicrophoneDone"))->accessibleName(),
              QStringLiteral("Enabled"));
    EXPECT_FALSE(find<ActionButton>(checklist, QStringLiteral("setupMicrophoneEnable"))->isVisible());
    EXPECT_TRUE(find<ActionButton>(checklist, QStringLiteral("setupAccessibilityEnable"))->isVisible());
    EXPECT_EQ(find<ActionButton>(checklist, QStringLiteral("setupAccessibilityEnable"))->text(),
              QStringLiteral("Enable"));
    EXPECT_FALSE(find<SymbolView>(checklist, QStringLiteral("setupAccessibilityDone"))->isVisible());
    for (QWidget* row : {find<ActionButton>(checklist, QStringLiteral("setupMicrophoneEnable"))->parentWidget(),
                         find<ActionButton>(checklist, QStringLiteral("setupAccessibilityEnable"))->parentWidget()}) {
        EXPECT_EQ(row->height(), SetupChecklist::rowHeight);
    }
    shoot(QStringLiteral("home-setup"));

    const int withChecklist = home->sizeHint().height();
    permissions(true, true, true);
    EXPECT_FALSE(checklist->isVisible());
    EXPECT_LE(home->sizeHint().height(), withChecklist - 2 * SetupChecklist::rowHeight - HomeView::spacing);
}

// "Enable" on Accessibility turns the desktop's switch on and opens its settings; on the microphone,
// whose access the desktop decides, it reads the permission again and opens the sound settings.
TEST_F(HomeViewTest, EnableAsksThePlatform)
{
    permissions(false, false, false);
    open();
    QTest::mouseClick(find<ActionButton>(home, QStringLiteral("setupAccessibilityEnable")), Qt::LeftButton);
    EXPECT_TRUE(serveUntil([&] { return !desktopSettings->opened.isEmpty(); }));
    EXPECT_TRUE(desktopSettings->accessibilityEnabled);
    EXPECT_EQ(desktopSettings->opened, QList<DesktopSettings::Pane>{DesktopSettings::Pane::accessibility});

    QTest::mouseClick(find<ActionButton>(home, QStringLiteral("setupMicrophoneEnable")), Qt::LeftButton);
    EXPECT_TRUE(serveUntil([&] { return desktopSettings->opened.size() == 2; }));
    EXPECT_EQ(desktopSettings->opened.last(), DesktopSettings::Pane::sound);
}

// The shortcut row names the chosen keys; the second always ends in " × 2".
TEST_F(HomeViewTest, ShortcutRowFollowsTheChoice)
{
    open();
    model->dictation()->setShortcutChoice(ShortcutChoice::controlOption);
    EXPECT_EQ(find<KeyCap>(home, QStringLiteral("homeHoldKey"))->label(), QStringLiteral("Ctrl+Alt"));
    EXPECT_EQ(find<KeyCap>(home, QStringLiteral("homeDoubleTapKey"))->label(), QStringLiteral("Ctrl+Alt × 2"));
    model->dictation()->setShortcutChoice(ShortcutChoice::rightOption);
    EXPECT_EQ(find<KeyCap>(home, QStringLiteral("homeHoldKey"))->label(), QStringLiteral("Right Alt"));
    EXPECT_EQ(find<KeyCap>(home, QStringLiteral("homeDoubleTapKey"))->label(), QStringLiteral("Right Alt × 2"));
    EXPECT_EQ(find<KeyCap>(home, QStringLiteral("homeHoldKey"))->parentWidget()->toolTip(),
              QStringLiteral("Double-tap to start. Tap to finish. Esc to cancel."));
}

// No productivity card before the first counted dictation; it appears with it.
TEST_F(HomeViewTest, ProductivityCardFromTheFirstDictation)
{
    permissions(true, true, true);
    open();
    ASSERT_EQ(model->productivity().sessions, 0);
    EXPECT_FALSE(find<InputProductivityView>(home, QStringLiteral("inputProductivity"))->isVisible());
    dictate(QStringLiteral("One two three four five."));
    ASSERT_GT(model->productivity().sessions, 0);
    EXPECT_TRUE(find<InputProductivityView>(home, QStringLiteral("inputProductivity"))->isVisible());
    EXPECT_FALSE(find<SetupChecklist>(home, QStringLiteral("setupChecklist"))->isVisible());
    shoot(QStringLiteral("home"));
}

// "Setup guide" opens the guide even after it was completed, and is off during a dictation and a
// live session.
TEST_F(HomeViewTest, SetupGuideIsOffWhileBusy)
{
    permissions(true, true, true);
    open();
    LinkButton* guide = find<LinkButton>(home, QStringLiteral("homeSetupGuide"));
    EXPECT_TRUE(guide->isEnabled());
    listen();
    EXPECT_FALSE(guide->isEnabled());
    model->dictation()->resetDictation();
    ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::idle; }));
    EXPECT_TRUE(guide->isEnabled());
    ASSERT_TRUE(startTranslation());
    EXPECT_TRUE(model->translations().isActive());
    EXPECT_FALSE(guide->isEnabled());
}

TEST_F(HomeViewTest, SetupGuideOpensTheGuide)
{
    permissions(true, true, true);
    open();
    ASSERT_FALSE(model->inputJourney().has_value());
    QTest::mouseClick(find<LinkButton>(home, QStringLiteral("homeSetupGuide")), Qt::LeftButton);
    EXPECT_TRUE(serveUntil([this] { return model->inputJourney().has_value(); }));
}

} // namespace
