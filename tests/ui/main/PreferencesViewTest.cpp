/*
 * Drives the settings page through its widgets over a model built on fakes, then compares what the
 * page shows with the model and the stored settings. A test first sets the fakes and stored values
 * that startup must see, then calls open(), which starts the model, builds the view and shows the
 * window. After that it finds controls by object name and clicks them through press(), or changes
 * the model directly to see the page follow. Results that arrive later are waited for by running
 * the event loop. Tests about busy states call allowUpdateChecks() before the work starts, so that
 * a disabled check button can only mean a busy user.
 */
#include "ui/main/PreferencesView.h"
#include "support/AppModelFixture.h"
#include "support/PickerSegments.h"

#include "service/MacProviderSignIn.h"
#include "support/FakeUpdateFramework.h"
#include "support/FindWidget.h"
#include "support/WidgetScreenshot.h"
#include "translation/TranslationModel.h"
#include "translation/TranslationPresentation.h"
#include "ui/dictation/DisclosureButton.h"
#include "ui/dictation/FnShortcutHelp.h"
#include "ui/dictation/LinkButton.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/Card.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LanguageMenu.h"
#include "ui/kit/MacSegmentedPicker.h"
#include "ui/kit/PageHeading.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/SwitchToggle.h"
#include "ui/main/CheckForUpdatesButton.h"
#include "ui/main/InputPreferencesLinks.h"
#include "ui/main/UpdatePreferences.h"
#include "ui/translation/TranslationDisplaySettingsView.h"
#include "updates/AppUpdates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Pane = DesktopSettings::Pane;

// The settings page in a scrolling window of its own over the central model of fakes, signed in
// through the stored session unless a test says otherwise.
class PreferencesViewTest : public AppModelFixture
{
public:
    void SetUp() override
    {
        source->setColorScheme(AppearanceSource::ColorScheme::light);
        environment.install();
        settings->setValue(QStringLiteral("product.guide.v1"), true);
        serveSync();
    }

    // Deleting the window takes the page and the view with it, since Qt parents own their
    // children. This happens before the fixture's members are destroyed, so the view goes before
    // the model it was built on. If open() was never called, the pointer is null and the delete
    // does nothing.
    void TearDown() override { delete window; }

    // Returns void because the fatal ASSERT macros need a function without a return value. The
    // default width of 900 suits most tests; the layout test passes a wider one.
    void open(bool signedIn = true, int width = 900)
    {
        // The session and its companion settings are stored before start(), so the model finds
        // them while starting. With signedIn false nothing is stored here, and the check after
        // start() expects no user id.
        if (signedIn) {
            settings->setValue(AppModel::inputGuideKey(user), true);
            settings->setValue(QStringLiteral("accountIsGuest"), false);
            storeSession();
        }
        start();
        ASSERT_EQ(model->account()->userID().has_value(), signedIn);
        // The page scrolls in the window, as the main window and the settings window show it.
        window = new QScrollArea;
        window->setWidgetResizable(true);
        window->setFrameShape(QFrame::NoFrame);
        page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(28, 28, 28, 28);
        // Built only after the model has started, so the controls take their first state from the
        // signed-in or signed-out account.
        view = new PreferencesView(*model, page);
        column->addWidget(view);
        window->setWidget(page);
        // The screenshots draw the page's own background under it.
        page->setAutoFillBackground(false);
        window->resize(width, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // windowHandle() is null until the widget has a native window, so this has to follow
        // show().
        model->account()->authenticationWindow = window->windowHandle();
    }

    // Scrolls to a control and clicks it as the user does.
    void press(QWidget* control)
    {
        // The click lands on the control's centre, which may be scrolled out of sight on this long
        // page. Scrolling first and letting the events run puts the control in its final place
        // before the click.
        window->ensureWidgetVisible(control);
        QCoreApplication::processEvents();
        QTest::mouseClick(control, Qt::LeftButton);
    }

    // The page's parts, found by their names as a user finds them on screen.
    template <typename T = QWidget>
    T* part(const char* name) const
    {
        // Searches below the view only, by object name, so renaming an object in the page breaks
        // the lookup here.
        return find<T>(view, QString::fromLatin1(name));
    }
    QWidget* content() const { return part("settingsContent"); }
    PageHeading* heading() const { return part<PageHeading>("settingsHeading"); }
    ActionButton* setupGuideButton() const { return part<ActionButton>("settingsSetupGuide"); }
    Card* writingCard() const { return part<Card>("settingsWriting"); }
    LanguageMenu* languageMenu() const { return part<LanguageMenu>("outputLanguage"); }
    InputPreferencesLinks* links() const { return part<InputPreferencesLinks>("inputPreferencesLinks"); }
    MacSegmentedPicker* translationPicker() const { return part<MacSegmentedPicker>("settingsTranslationMode"); }
    TranslationDisplaySettingsView* displaySettings() const
    {
        return part<TranslationDisplaySettingsView>("translation-display-settings");
    }
    QComboBox* shortcutPicker() const { return part<QComboBox>("settingsShortcut"); }
    FnShortcutHelp* fnHelp() const { return part<FnShortcutHelp>("fnShortcutHelp"); }
    SwitchToggle* floatingBarToggle() const { return part<SwitchToggle>("settingsShowBar"); }
    SwitchToggle* launchAtLoginToggle() const { return part<SwitchToggle>("settingsLaunchAtLogin"); }
    DisclosureButton* privacyHeader() const { return part<DisclosureButton>("settingsPrivacy"); }
    QWidget* privacyBody() const { return part("settingsPrivacyBody"); }
    LinkButton* reviewPermissionsButton() const { return part<LinkButton>("settingsReviewPermissions"); }
    UpdatePreferences* updatePreferences() const { return part<UpdatePreferences>("updatePreferences"); }
    // While the user is busy the updates section holds back its check button.
    bool updatesHeldBack() const
    {
        return !find<CheckForUpdatesButton>(updatePreferences(), QStringLiteral("checkForUpdates"))->isEnabled();
    }
    // The updates run, as the application starts them, over a framework that may check: only a busy
    // user holds the check button back.
    void allowUpdateChecks()
    {
        // The updater is checked only after this call, and its permission to check is set after
        // that. The last assertion fixes the starting point: the button is enabled, so a later
        // updatesHeldBack() cannot be true merely because the framework refused.
        updates->start(true);
        ASSERT_NE(updater, nullptr);
        updater->setCanCheck(true);
        QCoreApplication::processEvents();
        ASSERT_FALSE(updatesHeldBack());
    }
    ActionButton* signOutButton() const { return part<ActionButton>("settingsSignOut"); }
    // The sign-out confirmation on screen, if any.
    QMessageBox* signOutConfirmation() const
    {
        // A dismissed box can still exist as a hidden child, so finding it is not enough; it
        // counts only while visible.
        auto* box = part<QMessageBox>("settingsSignOutConfirmation");
        return box != nullptr && box->isVisible() ? box : nullptr;
    }
    bool confirmingSignOut() const { return signOutConfirmation() != nullptr; }

    void dictate()
    {
        // Listening is reached some time after the call, so the phase is polled. Tests that check
        // for disabled controls would otherwise look too early.
        model->dictation()->startDictation(false);
        ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::listening; }));
    }

    void shots(QWidget& widget, const QString& name)
    {
        // Handling one event can post another, such as a layout request, so a few rounds are run
        // before the picture is taken.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
        screenshotsInLightAndDark(widget, *source, name, [](bool dark) {
            return Palette::pageBackground(dark ? Appearance::dark : Appearance::light);
        });
    }

    // Has to stay above environment: members are initialised in declaration order, and environment
    // takes this source in its initialiser.
    std::shared_ptr<FixedAppearanceSource> source = std::make_shared<FixedAppearanceSource>();
    KitEnvironment environment{source, clock};
    // The window owns the page and the page owns the view, so only the window is deleted in
    // TearDown().
    QScrollArea* window = nullptr;
    QWidget* page = nullptr;
    PreferencesView* view = nullptr;
};

TEST_F(PreferencesViewTest, ThePageIsAtMost680WideAndLeadingAligned)
{
    // 1200 less the two margins of 28 leaves 1144 for the column, more than the 680 of the test's
    // name, so the maximum is what limits the content and not the window.
    open(true, 1200);
    EXPECT_LE(content()->width(), PreferencesView::maximumWidth);
    // 28 is the left margin itself. Content 680 wide and centred in the 1144 would start at 28 +
    // 232 = 260 instead.
    EXPECT_EQ(content()->mapTo(page, QPoint()).x(), 28);
    EXPECT_EQ(heading()->titleLabel()->text(), QStringLiteral("Settings"));
    EXPECT_EQ(heading()->toolTip(), QStringLiteral("Language and writing preferences sync across your devices."));
    EXPECT_EQ(shortcutPicker()->width(), PreferencesView::shortcutWidth);
    EXPECT_TRUE(signOutButton()->isVisible());
    EXPECT_TRUE(writingCard()->isEnabled());
    EXPECT_FALSE(fnHelp()->isVisible());
    EXPECT_FALSE(privacyBody()->isVisible());
    privacyHeader()->click();
    EXPECT_TRUE(privacyBody()->isVisible());
    shots(*page, QStringLiteral("settings"));
}

TEST_F(PreferencesViewTest, TheShortcutOptionsAndTheFnHelpUnderThem)
{
    open();
    QComboBox* picker = shortcutPicker();
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Ctrl+Alt"));
    EXPECT_EQ(picker->itemText(1), QStringLiteral("Fn"));
    EXPECT_EQ(picker->itemText(2), QStringLiteral("Right Alt"));
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(picker->toolTip(),
              QStringLiteral("If another dictation app uses Fn, choose a different shortcut or quit that app."));

    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it by hand to act as one.
    picker->setCurrentIndex(1);
    emit picker->activated(1);
    EXPECT_EQ(model->dictation()->shortcutChoice(), ShortcutChoice::fn);
    EXPECT_EQ(settings->value(QStringLiteral("shortcut")).toString(), QStringLiteral("fn"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(fnHelp()->isVisible());
    // The picker sits in a row widget of its own, so the help is compared with that row's position
    // and not with the picker's position inside it.
    EXPECT_GT(fnHelp()->y(), picker->parentWidget()->y()) << "right under the picker";
    press(part<DisclosureButton>("fn-help-header"));
    shots(*fnHelp()->parentWidget(), QStringLiteral("settings-fn-help"));

    // Now the other direction: a change made in the model moves the picker to row 2 and hides the
    // help, without a click.
    model->dictation()->setShortcutChoice(ShortcutChoice::rightOption);
    EXPECT_EQ(picker->currentIndex(), 2);
    EXPECT_FALSE(fnHelp()->isVisible());
}

// As in the guide: a keyboard that never reports Fn to the session has that row off, since choosing it
// would leave voice input without a shortcut.
TEST_F(PreferencesViewTest, AKeyboardWithoutFnHasThatRowOff)
{
    // Set before open(), so the fake keyboard already lacks the key when the model starts and the
    // page is built.
    keys->reportsFn = false;
    open();
    // A combo box keeps its rows in a QStandardItemModel by default, where each item has its own
    // enabled flag. That lets one row be off while the picker stays usable.
    auto* rows = qobject_cast<QStandardItemModel*>(shortcutPicker()->model());
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->item(0)->isEnabled());
    EXPECT_FALSE(rows->item(1)->isEnabled());
    EXPECT_TRUE(rows->item(2)->isEnabled());
}

// One desktop and what the link should do there: opened lists the panes asked for, in order, and
// message tells whether the user gets a message instead.
struct KeyboardCase
{
    const char* name;
    bool hasSettingsProgram;
    QList<Pane> opened;
    bool message;
};

class PreferencesKeyboardSettings : public PreferencesViewTest, public ::testing::WithParamInterface<KeyboardCase>
{
};

TEST_P(PreferencesKeyboardSettings, OpenKeyboardSettingsGoesToTheDesktopNeverToAnAppleAddress)
{
    // Stored before open(), so the help is on the page from the start and the picker need not be
    // touched.
    settings->setValue(QStringLiteral("shortcut"), QStringLiteral("fn"));
    open();
    desktopSettings->hasSettingsProgram = GetParam().hasSettingsProgram;
    // Whatever startup left behind is cleared, because the wait below ends on a message and an old
    // one would end it before the click had any effect.
    model->setMessage(std::nullopt);
    openedURLs.clear();
    ASSERT_TRUE(fnHelp()->isVisible());
    // The settings link is inside the folded help, so the header has to be opened, and the new
    // layout settled, before the link can be clicked.
    press(part<DisclosureButton>("fn-help-header"));
    ASSERT_TRUE(part<DisclosureButton>("fn-help-header")->isChecked());
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(part<LinkButton>("fn-help-open-settings")->isVisible());
    press(part<LinkButton>("fn-help-open-settings"));
    // Waits for either outcome, so both cases share one wait and the wrong outcome fails in the
    // comparisons below rather than by running out of time.
    ASSERT_TRUE(serveUntil([this] { return !desktopSettings->opened.isEmpty() || model->message().has_value(); }));
    EXPECT_EQ(desktopSettings->opened, GetParam().opened);
    EXPECT_EQ(model->message().has_value(), GetParam().message);
    for (const QUrl& url : std::as_const(openedURLs)) {
        EXPECT_FALSE(url.toString().startsWith(QStringLiteral("x-apple"))) << url.toString().toStdString();
    }
}

// The last argument names each case after its name field, which must therefore be unique and hold
// only characters that GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Desktops, PreferencesKeyboardSettings,
                         ::testing::Values(KeyboardCase{"withSettings", true, {Pane::keyboard}, false},
                                           KeyboardCase{"withoutSettings", false, {}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesViewTest, WhileListeningTheGuideTheWritingCardTheShortcutAndSignOutAreOff)
{
    open();
    allowUpdateChecks();
    dictate();
    EXPECT_FALSE(setupGuideButton()->isEnabled());
    EXPECT_FALSE(writingCard()->isEnabled());
    EXPECT_FALSE(shortcutPicker()->isEnabled());
    EXPECT_FALSE(signOutButton()->isEnabled());
    EXPECT_TRUE(updatesHeldBack());
    EXPECT_TRUE(floatingBarToggle()->isEnabled()) << "the rest stays usable";
    // The second half matters as much as the first: controls that were disabled and never came
    // back would pass the checks above.
    model->dictation()->resetDictation();
    QCoreApplication::processEvents();
    EXPECT_TRUE(setupGuideButton()->isEnabled());
    EXPECT_TRUE(writingCard()->isEnabled());
    EXPECT_TRUE(shortcutPicker()->isEnabled());
    EXPECT_TRUE(signOutButton()->isEnabled());
    EXPECT_FALSE(updatesHeldBack());
}

TEST_F(PreferencesViewTest, AnAccountActionDisablesOnlySignOutAndMakesTheUpdatesBusy)
{
    // Lets the provider sign-in get as far as waiting for the browser, so the account stays busy
    // until the test cancels it.
    providerBrowserOpens = true;
    open();
    allowUpdateChecks();
    auto signingIn = model->account()->signInWithProvider(MacLoginProvider::apple);
    ASSERT_TRUE(model->account()->accountBusy());
    QCoreApplication::processEvents();
    EXPECT_FALSE(signOutButton()->isEnabled());
    EXPECT_TRUE(updatesHeldBack());
    EXPECT_TRUE(setupGuideButton()->isEnabled());
    EXPECT_TRUE(writingCard()->isEnabled());
    EXPECT_TRUE(shortcutPicker()->isEnabled());
    // Cancelling ends the pending sign-in, but the busy flag falls only once the event loop has
    // run, hence the wait.
    providerLogin->cancel();
    ASSERT_TRUE(serveUntil([this] { return !model->account()->accountBusy(); }));
    EXPECT_TRUE(signOutButton()->isEnabled());
    EXPECT_FALSE(updatesHeldBack());
}

TEST_F(PreferencesViewTest, WhileTranslatingSignOutAndTheGuideAreOff)
{
    open();
    allowUpdateChecks();
    ASSERT_TRUE(startTranslation());
    QCoreApplication::processEvents();
    EXPECT_FALSE(signOutButton()->isEnabled());
    EXPECT_FALSE(setupGuideButton()->isEnabled());
    EXPECT_TRUE(updatesHeldBack());
    // Unlike dictation, a running translation leaves the writing card usable.
    EXPECT_TRUE(writingCard()->isEnabled());
}

TEST_F(PreferencesViewTest, ConfirmingSignOutSignsOutAndTheButtonGoes)
{
    open();
    press(signOutButton());
    ASSERT_TRUE(confirmingSignOut());
    QMessageBox* box = signOutConfirmation();
    EXPECT_EQ(box->text(), QStringLiteral("Sign out of Quibrel?"));
    QPushButton* confirm = box->findChild<QPushButton*>(QStringLiteral("settingsSignOutConfirm"));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), QStringLiteral("Sign out"));
    confirm->click();
    // Signing out finishes after the click has returned, so the event loop is served until the
    // user id is gone, and only then is the page checked.
    ASSERT_TRUE(serveUntil([this] { return !model->account()->userID().has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(signOutButton()->isVisible());
    EXPECT_FALSE(writingCard()->isEnabled());
    shots(*page, QStringLiteral("settings-signed-out"));
}

TEST_F(PreferencesViewTest, EscapeDismissesTheConfirmationAndKeepsTheUserSignedIn)
{
    open();
    press(signOutButton());
    ASSERT_TRUE(confirmingSignOut());
    // The key goes to the box itself, where Qt treats Escape as rejecting the dialog.
    QTest::keyClick(signOutConfirmation(), Qt::Key_Escape);
    ASSERT_TRUE(serveUntil([this] { return !confirmingSignOut(); }));
    // Nothing should happen here, so there is no event to wait for. The extra rounds give a
    // sign-out started by mistake time to show before the user is checked.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(model->account()->userID(), user);
    EXPECT_TRUE(signOutButton()->isVisible());
}

TEST_F(PreferencesViewTest, ARefusedLaunchAtLoginChangePutsTheSwitchBackOff)
{
    open();
    // Set before the click, so the request to switch on is the one refused. The switch, the
    // preference and the message must then agree that nothing changed.
    loginItem->failure = QStringLiteral("The desktop refused the login item.");
    ASSERT_FALSE(launchAtLoginToggle()->isChecked());
    press(launchAtLoginToggle());
    EXPECT_FALSE(launchAtLoginToggle()->isChecked());
    EXPECT_FALSE(model->preferences()->launchAtLogin());
    EXPECT_EQ(model->message(), QStringLiteral("The desktop refused the login item."));

    // With the refusal lifted the same click must work, which shows that the failed attempt did
    // not leave the switch stuck.
    loginItem->failure.clear();
    press(launchAtLoginToggle());
    EXPECT_TRUE(launchAtLoginToggle()->isChecked());
    EXPECT_TRUE(model->preferences()->launchAtLogin());
}

TEST_F(PreferencesViewTest, TheFloatingBarSwitchIsBoundBothWays)
{
    open();
    ASSERT_TRUE(floatingBarToggle()->isChecked());
    // First the click has to reach the model and the stored setting, then a change in the model
    // has to reach the switch.
    press(floatingBarToggle());
    EXPECT_FALSE(model->bar()->showBar());
    EXPECT_EQ(settings->value(QStringLiteral("showBar")).toBool(), false);
    model->bar()->setShowBar(true);
    EXPECT_TRUE(floatingBarToggle()->isChecked());
}

TEST_F(PreferencesViewTest, TheTranslationPickerShowsAnotherModesSettingsWithoutTouchingTheSession)
{
    open();
    // Each mode gets a transcript font size of its own, so the slider tells whose settings show.
    TranslationPresentation* presentation = model->translations().presentation();
    // Read, changed and written back whole, so only the font size differs from what the mode had
    // before.
    TranslationDisplaySettings microphone = presentation->displaySettings(TranslationMode::microphone);
    microphone.fontSize = 14;
    presentation->setDisplaySettings(microphone, TranslationMode::microphone);
    TranslationDisplaySettings systemAudio = presentation->displaySettings(TranslationMode::systemAudio);
    systemAudio.fontSize = 30;
    presentation->setDisplaySettings(systemAudio, TranslationMode::systemAudio);
    // Finds the slider anew on each call, so no pointer is kept across a change of mode. If there
    // is none it gives -1, which matches neither 14 nor 30.
    const auto shownSize = [this] {
        auto* slider = find<QSlider>(displaySettings(), QStringLiteral("translation-display-transcript-size"));
        return slider != nullptr ? slider->value() : -1;
    };
    const TranslationMode before = model->translations().mode();
    EXPECT_EQ(shownSize(), 14);
    PickerSegment* appAudio = segmentsOf(*translationPicker()).at(2);
    EXPECT_EQ(appAudio->text(), QStringLiteral("App audio"));
    press(appAudio);
    EXPECT_TRUE(appAudio->isChecked());
    EXPECT_EQ(shownSize(), 30);
    QCheckBox* bold = find<QCheckBox>(displaySettings(), QStringLiteral("translation-display-transcript-bold"));
    ASSERT_NE(bold, nullptr);
    // Remembered before the click, so the checks can show that the change went to the mode picked
    // on the page and left the other one alone.
    const bool microphoneBold = presentation->displaySettings(TranslationMode::microphone).bold;
    press(bold);
    EXPECT_EQ(presentation->displaySettings(TranslationMode::systemAudio).bold, bold->isChecked());
    EXPECT_EQ(presentation->displaySettings(TranslationMode::microphone).bold, microphoneBold);
    EXPECT_EQ(model->translations().mode(), before);
    EXPECT_FALSE(model->translations().isActive());
}

TEST_F(PreferencesViewTest, SignedOutTheWritingCardIsOffAndThereIsNoSignOut)
{
    open(/*signedIn*/ false);
    EXPECT_FALSE(writingCard()->isEnabled());
    EXPECT_FALSE(signOutButton()->isVisible());
    EXPECT_TRUE(shortcutPicker()->isEnabled());
    EXPECT_TRUE(setupGuideButton()->isEnabled());
}

TEST_F(PreferencesViewTest, SetupGuideOpensTheGuideAndBringsTheWindowForward)
{
    open();
    // Compared as a difference, so the test does not depend on how often the window was brought
    // forward during startup.
    const int shown = windowsShown;
    press(setupGuideButton());
    ASSERT_TRUE(serveUntil([this] { return model->inputJourney().has_value(); }));
    EXPECT_EQ(windowsShown, shown + 1);
    EXPECT_EQ(model->page(), AppModel::Page::home);
}

TEST_F(PreferencesViewTest, ReviewPermissionsGoesHome)
{
    open();
    // Starts away from home, so that ending there can only come from the button.
    model->setPage(AppModel::Page::settings);
    // The button is inside the privacy section, which starts folded, so the section is opened
    // first.
    privacyHeader()->click();
    press(reviewPermissionsButton());
    EXPECT_EQ(model->page(), AppModel::Page::home);
}

} // namespace
