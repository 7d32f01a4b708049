#include "DictationViewFixture.h"

#include "core/InputLanguages.h"
#include "support/ActionButtonLook.h"
#include "support/AppModelTesting.h"
#include "support/FindWidget.h"
#include "support/PickerSegments.h"
#include "support/PixelProbe.h"
#include "ui/dictation/DisclosureButton.h"
#include "ui/dictation/FnShortcutHelp.h"
#include "ui/dictation/InputIssueBanner.h"
#include "ui/dictation/InputJourneyView.h"
#include "ui/dictation/InputProductivityView.h"
#include "ui/dictation/InputPromptEditor.h"
#include "ui/dictation/JourneyCompleteIllustration.h"
#include "ui/dictation/JourneyCompleteStep.h"
#include "ui/dictation/JourneyLanguageIllustration.h"
#include "ui/dictation/JourneyLanguageStep.h"
#include "ui/dictation/JourneyPermissionsStep.h"
#include "ui/dictation/JourneyPracticeIllustration.h"
#include "ui/dictation/JourneyPracticeStep.h"
#include "ui/dictation/JourneyShortcutIllustration.h"
#include "ui/dictation/JourneyShortcutStep.h"
#include "ui/dictation/JourneyStage.h"
#include "ui/dictation/LanguageOption.h"
#include "ui/dictation/LinkButton.h"
#include "ui/dictation/PermissionCard.h"
#include "ui/dictation/PlainTextField.h"
#include "ui/dictation/PracticeTextArea.h"
#include "ui/dictation/ShortcutKeyCard.h"
#include "ui/dictation/SymbolLabel.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/AudioBars.h"
#include "ui/kit/FeatureControl.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LanguageMenu.h"
#include "ui/kit/MacSegmentedPicker.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/SymbolView.h"
#include "ui/onboarding/BridgeWelcomeArtwork.h"
#include "ui/onboarding/JourneyHeading.h"
#include "ui/onboarding/JourneyProgress.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/OnboardingPrimaryButton.h"
#include "ui/onboarding/PermissionWalkthrough.h"
#include "ui/onboarding/ReadyToExploreArtwork.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QGraphicsEffect>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <ostream>
#include <stdexcept>

namespace {

using Step = InputJourney::Step;

const QString overviewTitle = QStringLiteral("Talk naturally.\nLet your keyboard keep up.");

// Each step's title, in the steps' order.
const QString titles[] = {overviewTitle,
                          QStringLiteral("A little setup.\nA lot less typing."),
                          QStringLiteral("Your voice.\nYour language."),
                          QStringLiteral("One shortcut.\nAnywhere you type."),
                          QStringLiteral("Say it.\nSee it written."),
                          QStringLiteral("Ready for\nyour next thought.")};

// Whether the completion's productivity card stands its figures one under the other, as it lays them
// out.
bool cardStacked(const JourneyCompleteIllustration* illustration)
{
    auto* figures = find(illustration, QStringLiteral("productivity-figures"));
    auto* layout = figures != nullptr ? qobject_cast<QBoxLayout*>(figures->layout()) : nullptr;
    EXPECT_NE(layout, nullptr);
    return layout != nullptr && layout->direction() == QBoxLayout::TopToBottom;
}

// Whether the shortcut's key card draws its border in `colour` (over its white) at the middle of its
// left edge.
bool keyCardBorderIs(QWidget* card, const QColor& colour)
{
    const QImage image = card->grab().toImage();
    return pixelNear(image, 1, card->height() / 2, over(colour, Qt::white), 8);
}

// The symbol the language illustration shows: the one of its two large symbols on screen.
QString shownSymbol(const JourneyLanguageIllustration* illustration)
{
    QStringList shown;
    for (const SymbolView* symbol : illustration->findChildren<SymbolView*>()) {
        if (symbol->isVisibleTo(illustration)) {
            shown.append(symbol->symbol());
        }
    }
    EXPECT_EQ(shown.size(), 1) << shown.join(u',').toStdString();
    return shown.value(0);
}

const char* stepName(Step step)
{
    static const char* const names[] = {"overview", "permissions", "language", "shortcut", "practice", "complete"};
    return names[int(step)];
}

class InputJourneyViewTest : public DictationViewFixture
{
public:
    void TearDown() override { view.reset(); }

    // The guide on `step`, shown at the main window's default size, with the permissions refreshed.
    InputJourneyView& open(std::optional<Step> step, bool shortcutDetected = false, bool practiced = false)
    {
        if (step) {
            AppModelTesting::placeInputJourney(*model, InputJourney{*step, shortcutDetected, practiced});
        } else {
            AppModelTesting::placeInputJourney(*model, std::nullopt);
        }
        view = std::make_unique<InputJourneyView>(model.get());
        view->resize(1000, 730);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settleNow();
        return *view;
    }

    // Serves what is due now without moving time.
    static void settleNow()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // Serves events and the dictation's short waits for a moment of real time.
    void serveAWhile()
    {
        settleWithin([] { return false; }, std::chrono::seconds(2), std::chrono::milliseconds(100));
    }

    // Moves virtual time on by `by`, serving what wakes.
    void pass(Clock::Duration by)
    {
        clock->advance(by);
        settleNow();
    }

    // Sets what the desktop allows and refreshes the model as the guide's poll would.
    void allow(bool microphone, bool accessibility, bool shortcut)
    {
        microphonePermission->authorized = microphone;
        reader->trusted = accessibility;
        keys->available = shortcut;
        awaitTask(model->refreshPermissions());
        settleNow();
    }

    // Gives the middle area exactly `height`.
    void setMiddleHeight(int height)
    {
        view->resize(view->width(), view->height() + height - stage()->height());
        settleNow();
        ASSERT_EQ(stage()->height(), height);
    }

    // The guide's parts, found by their names as a user finds them on screen.
    FeatureControl* backButton() const { return find<FeatureControl>(view.get(), QStringLiteral("journey-back")); }
    JourneyProgress* progress() const { return find<JourneyProgress>(view.get(), QStringLiteral("journey-progress")); }
    JourneyStage* stage() const { return find<JourneyStage>(view.get(), QStringLiteral("journey-stage")); }
    JourneyHeading* heading() const { return find<JourneyHeading>(view.get(), QStringLiteral("journey-title")); }
    KitLabel* messageLabel() const { return find<KitLabel>(view.get(), QStringLiteral("journey-message")); }
    OnboardingPrimaryButton* continueButton() const
    {
        return find<OnboardingPrimaryButton>(view.get(), QStringLiteral("journey-continue"));
    }
    LinkButton* tryLaterButton() const { return find<LinkButton>(view.get(), QStringLiteral("journey-try-later")); }
    QLayout* middleColumn() const { return find(view.get(), QStringLiteral("journey-middle"))->layout(); }

    // A part of the step on screen. A left step's parts wait, hidden, for their deletion; a new step's
    // are shown as the event loop next turns.
    template <typename T = QWidget>
    T* shown(const QString& name) const
    {
        const auto leaving = [this](QWidget* widget) {
            for (; widget != nullptr && widget != view.get(); widget = widget->parentWidget()) {
                if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
                    return true;
                }
            }
            return false;
        };
        const QList<T*> all = view->findChildren<T*>(name);
        const auto it = std::find_if(all.begin(), all.end(), [&](T* widget) { return !leaving(widget); });
        return it != all.end() ? *it : nullptr;
    }
    BridgeWelcomeArtwork* artwork() const { return shown<BridgeWelcomeArtwork>(QStringLiteral("journey-artwork")); }
    QWidget* stepRow() const { return shown(QStringLiteral("journey-step-row")); }
    QWidget* contentColumn() const { return shown(QStringLiteral("journey-content")); }
    QWidget* illustrationColumn() const { return shown(QStringLiteral("journey-illustration")); }
    PermissionWalkthrough* walkthrough() const
    {
        return shown<PermissionWalkthrough>(QStringLiteral("journey-walkthrough"));
    }
    JourneyPermissionsStep* permissionsStep() const
    {
        return shown<JourneyPermissionsStep>(QStringLiteral("journey-permissions-step"));
    }
    JourneyLanguageStep* languageStep() const
    {
        return shown<JourneyLanguageStep>(QStringLiteral("journey-language-step"));
    }
    LanguageOption* keepOption() const
    {
        return find<LanguageOption>(languageStep(), QStringLiteral("journey-keep-language"));
    }
    LanguageOption* translateOption() const
    {
        return find<LanguageOption>(languageStep(), QStringLiteral("journey-translate-voice"));
    }
    JourneyLanguageIllustration* languageIllustration() const
    {
        return shown<JourneyLanguageIllustration>(QStringLiteral("journey-language-illustration"));
    }
    JourneyShortcutStep* shortcutStep() const
    {
        return shown<JourneyShortcutStep>(QStringLiteral("journey-shortcut-step"));
    }
    JourneyShortcutIllustration* shortcutIllustration() const
    {
        return shown<JourneyShortcutIllustration>(QStringLiteral("journey-shortcut-illustration"));
    }
    JourneyPracticeStep* practiceStep() const
    {
        return shown<JourneyPracticeStep>(QStringLiteral("journey-practice-step"));
    }
    JourneyPracticeIllustration* practiceIllustration() const
    {
        return shown<JourneyPracticeIllustration>(QStringLiteral("journey-practice-illustration"));
    }
    // The practice area's text field.
    PlainTextField* practiceField() const { return shown<PlainTextField>(QStringLiteral("journey-practice")); }
    JourneyCompleteStep* completeStep() const
    {
        return shown<JourneyCompleteStep>(QStringLiteral("journey-complete-step"));
    }
    JourneyCompleteIllustration* completeIllustration() const
    {
        return shown<JourneyCompleteIllustration>(QStringLiteral("journey-complete-illustration"));
    }
    // The help popover open on screen, if any.
    PopoverFrame* helpPopover() const
    {
        const QList<PopoverFrame*> all =
            view->findChildren<PopoverFrame*>(QStringLiteral("journey-permission-help-popover"));
        const auto it = std::find_if(all.begin(), all.end(), [](PopoverFrame* p) { return p->isVisible(); });
        return it != all.end() ? *it : nullptr;
    }
    bool helpShown() const { return helpPopover() != nullptr; }

    // The user presses the guide's Continue, Back or "Try later".
    void pressContinue() const { QTest::mouseClick(continueButton(), Qt::LeftButton); }
    void pressBack() const { QTest::mouseClick(backButton(), Qt::LeftButton); }
    void pressTryLater() const { QTest::mouseClick(tryLaterButton(), Qt::LeftButton); }

    Step step() const { return model->inputJourney()->step; }
    OutputLanguage output() const { return model->preferences()->cache().preferences.preferences.output.language; }

    void shoot(const QString& name)
    {
        screenshotsInLightAndDark(*view, *source, QStringLiteral("journey-") + name, [](bool dark) {
            return OnboardingPalette::background(dark ? Appearance::dark : Appearance::light);
        });
    }

    std::unique_ptr<InputJourneyView> view;
};

// Without a journey the guide is the overview that cannot go on: its title, detail and artwork, the
// first dot, no step row, Continue off and no "Try later". Back closes it onto the translation page.
TEST_F(InputJourneyViewTest, WithoutAJourneyItIsTheOverviewAndBackClosesIt)
{
    model->setPage(AppModel::Page::home);
    open(std::nullopt);
    EXPECT_EQ(heading()->titleLabel()->text(), overviewTitle);
    EXPECT_EQ(heading()->detailLabel()->accessibleName(),
              QStringLiteral("Write messages, emails and ideas in your own words — without switching apps."));
    EXPECT_FALSE(heading()->isCompact());
    ASSERT_NE(artwork(), nullptr);
    EXPECT_TRUE(artwork()->isVisible());
    EXPECT_EQ(artwork()->height(), BridgeWelcomeArtwork::compactHeight);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(progress())->text(QAccessible::Value), QStringLiteral("1 / 6"));
    EXPECT_EQ(stepRow(), nullptr);
    EXPECT_EQ(continueButton()->objectName(), QStringLiteral("journey-continue"));
    EXPECT_EQ(continueButton()->text(), QStringLiteral("Continue"));
    EXPECT_FALSE(continueButton()->isEnabled());
    EXPECT_FALSE(tryLaterButton()->isVisible());
    EXPECT_EQ(backButton()->objectName(), QStringLiteral("journey-back"));
    EXPECT_EQ(backButton()->toolTip(), QStringLiteral("Back"));
    EXPECT_EQ(backButton()->symbol(), QStringLiteral("chevron.backward"));
    EXPECT_EQ(heading()->objectName(), QStringLiteral("journey-title"));
    shoot(QStringLiteral("no-journey"));

    const int before = presentations;
    QTest::mouseClick(backButton(), Qt::LeftButton);
    EXPECT_EQ(model->inputJourney(), std::nullopt);
    EXPECT_EQ(model->page(), AppModel::Page::translation);
    EXPECT_GT(presentations, before);
}

struct StepCase
{
    Step step;
    QString title;
    QString detail;
    QString button;
};

void PrintTo(const StepCase& c, std::ostream* out)
{
    *out << stepName(c.step);
}

class StepTextTest : public InputJourneyViewTest, public ::testing::WithParamInterface<StepCase>
{
};

// Every step's title, detail, dot and button; the heading is compact (smaller) past the overview.
TEST_P(StepTextTest, ShowsTheStepsTextsAndPosition)
{
    const StepCase& c = GetParam();
    open(c.step, true, true);
    EXPECT_EQ(heading()->titleLabel()->text(), c.title);
    EXPECT_EQ(heading()->detailLabel()->accessibleName(), c.detail);
    EXPECT_EQ(heading()->isCompact(), c.step != Step::overview);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(progress())->text(QAccessible::Value),
              QStringLiteral("%1 / 6").arg(int(c.step) + 1));
    EXPECT_EQ(continueButton()->text(), c.button);
    EXPECT_EQ(artwork() != nullptr, c.step == Step::overview);
    EXPECT_EQ(stepRow() != nullptr, c.step != Step::overview);
    if (stepRow()) {
        EXPECT_EQ(contentColumn()->width(), 300);
        EXPECT_EQ(illustrationColumn()->width(), 400);
        // The row sits in the middle of the window.
        const QRect row(stepRow()->mapTo(view.get(), QPoint(0, 0)), stepRow()->size());
        EXPECT_NEAR(row.center().x(), view->width() / 2, 1);
    }
    shoot(QStringLiteral("step-") + QString::number(int(c.step)));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepTextTest,
    ::testing::Values(
        StepCase{Step::overview, overviewTitle,
                 QStringLiteral("Write messages, emails and ideas in your own words — without switching apps."),
                 QStringLiteral("Continue")},
        StepCase{Step::permissions, QStringLiteral("A little setup.\nA lot less typing."),
                 QStringLiteral("Two permissions let Quibrel hear you and put your words in the right place."),
                 QStringLiteral("Continue")},
        StepCase{Step::language, QStringLiteral("Your voice.\nYour language."),
                 QStringLiteral("Keep the language you speak, or translate your voice as you write."),
                 QStringLiteral("Continue")},
        StepCase{Step::shortcut, QStringLiteral("One shortcut.\nAnywhere you type."),
                 QStringLiteral("Hold to speak. Double-tap for hands-free input. Press Esc to cancel."),
                 QStringLiteral("Continue")},
        StepCase{Step::practice, QStringLiteral("Say it.\nSee it written."),
                 QStringLiteral("Try a message or an email. Nothing is sent; your words stay in this practice area."),
                 QStringLiteral("Continue")},
        StepCase{Step::complete, QStringLiteral("Ready for\nyour next thought."),
                 QStringLiteral("Click a text field in any app, then use your shortcut. Change the output language "
                                "whenever you like."),
                 QStringLiteral("Start writing")}));

// Continue walks the six steps in order, Back steps back, "Try later" skips the practice, and
// "Start writing" closes the guide and records it as done.
TEST_F(InputJourneyViewTest, ContinueWalksTheStepsAndStartWritingFinishes)
{
    settings->remove(AppModel::inputGuideKey(user));
    open(Step::overview);
    ASSERT_TRUE(model->inputPermissionsReady());
    QTest::mouseClick(continueButton(), Qt::LeftButton);
    EXPECT_EQ(step(), Step::permissions);
    QTest::mouseClick(backButton(), Qt::LeftButton);
    EXPECT_EQ(step(), Step::overview);
    pressContinue();
    pressContinue();
    EXPECT_EQ(step(), Step::language);
    pressContinue();
    EXPECT_EQ(step(), Step::shortcut);
    pressContinue();
    EXPECT_EQ(step(), Step::shortcut) << "the shortcut has not been detected";
    AppModelTesting::placeInputJourney(*model, InputJourney{Step::shortcut, true, false});
    pressContinue();
    EXPECT_EQ(step(), Step::practice);
    EXPECT_TRUE(model->inputJourney()->shortcutDetected) << "flags are kept";
    EXPECT_TRUE(tryLaterButton()->isVisible());
    EXPECT_TRUE(tryLaterButton()->isEnabled());
    pass(std::chrono::milliseconds(250));
    shoot(QStringLiteral("practice-try-later"));
    QTest::mouseClick(tryLaterButton(), Qt::LeftButton);
    EXPECT_EQ(step(), Step::complete);
    EXPECT_FALSE(model->inputJourney()->practiced);
    EXPECT_FALSE(tryLaterButton()->isVisible());
    QTest::mouseClick(backButton(), Qt::LeftButton);
    EXPECT_EQ(step(), Step::practice);
    AppModelTesting::placeInputJourney(*model, InputJourney{Step::practice, true, true});
    EXPECT_FALSE(tryLaterButton()->isVisible()) << "practised";
    pressContinue();
    EXPECT_EQ(step(), Step::complete);

    QTest::mouseClick(continueButton(), Qt::LeftButton);
    EXPECT_EQ(model->inputJourney(), std::nullopt);
    EXPECT_TRUE(settings->value(AppModel::inputGuideKey(user)).toBool());
}

struct ContinueCase
{
    Step step;
    bool shortcutDetected;
    bool practiced;
    bool ready;
    bool enabled;
};

void PrintTo(const ContinueCase& c, std::ostream* out)
{
    *out << stepName(c.step) << (c.shortcutDetected ? " detected" : "") << (c.practiced ? " practised" : "")
         << (c.ready ? " ready" : " not ready");
}

class ContinueTest : public InputJourneyViewTest, public ::testing::WithParamInterface<ContinueCase>
{
};

// Continue is on for the overview; past it only while input is ready, and on the shortcut and
// practice steps only once the shortcut was detected or the practice done. Pressing it while it is
// off changes nothing.
TEST_P(ContinueTest, IsOnlyEnabledWhenTheStepAllowsIt)
{
    const ContinueCase& c = GetParam();
    allow(c.ready, true, true);
    open(c.step, c.shortcutDetected, c.practiced);
    EXPECT_EQ(continueButton()->isEnabled(), c.enabled);
    EXPECT_EQ(model->journeys()->inputJourneyCanContinue(), c.enabled);
    if (!c.enabled) {
        pressContinue();
        EXPECT_EQ(step(), c.step);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, ContinueTest,
                         ::testing::Values(ContinueCase{Step::overview, false, false, false, true},
                                           ContinueCase{Step::permissions, false, false, false, false},
                                           ContinueCase{Step::permissions, false, false, true, true},
                                           ContinueCase{Step::language, true, true, false, false},
                                           ContinueCase{Step::language, false, false, true, true},
                                           ContinueCase{Step::shortcut, false, false, true, false},
                                           ContinueCase{Step::shortcut, true, false, false, false},
                                           ContinueCase{Step::shortcut, true, false, true, true},
                                           ContinueCase{Step::practice, true, false, true, false},
                                           ContinueCase{Step::practice, true, true, true, true},
                                           ContinueCase{Step::complete, true, true, false, false},
                                           ContinueCase{Step::complete, false, false, true, true}));

// While a dictation runs, Back, Continue and "Try later" are off, their actions do nothing, and
// Return does nothing either.
TEST_F(InputJourneyViewTest, NothingActsWhileADictationRuns)
{
    open(Step::practice);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    listen();
    EXPECT_FALSE(backButton()->isEnabled());
    EXPECT_FALSE(continueButton()->isEnabled());
    EXPECT_TRUE(tryLaterButton()->isVisible());
    EXPECT_FALSE(tryLaterButton()->isEnabled());
    pressBack();
    pressTryLater();
    EXPECT_EQ(step(), Step::practice);

    // The overview's Continue is on at rest: not while listening.
    AppModelTesting::placeInputJourney(*model, InputJourney{Step::overview, false, false});
    EXPECT_FALSE(continueButton()->isEnabled());
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(step(), Step::overview);
    pressBack();
    EXPECT_NE(model->inputJourney(), std::nullopt);

    model->dictation()->resetDictation();
    EXPECT_TRUE(backButton()->isEnabled());
    EXPECT_TRUE(continueButton()->isEnabled());
}

// Return clicks Continue anywhere in the guide, but a text field that takes Return keeps it.
TEST_F(InputJourneyViewTest, ReturnClicksContinueUnlessATextFieldTakesIt)
{
    open(Step::overview);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(step(), Step::permissions);
    QTest::keyClick(view.get(), Qt::Key_Enter);
    EXPECT_EQ(step(), Step::language);

    auto* field = new QPlainTextEdit(contentColumn());
    contentColumn()->layout()->addWidget(field);
    field->show();
    field->setFocus();
    settleNow();
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(step(), Step::language);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("\n"));
}

struct HeightCase
{
    int height;
    Step step;
    bool compact;
};

void PrintTo(const HeightCase& c, std::ostream* out)
{
    *out << stepName(c.step) << " at " << c.height;
}

class CompactTest : public InputJourneyViewTest, public ::testing::WithParamInterface<HeightCase>
{
};

// Below 580 px of middle height the guide is compact: tighter spacing, a one-line title past the
// overview, a narrower illustration and the compact walkthrough.
TEST_P(CompactTest, FollowsTheMiddleHeight)
{
    const HeightCase& c = GetParam();
    open(c.step);
    setMiddleHeight(c.height);
    EXPECT_EQ(middleColumn()->spacing(), c.compact ? 12 : 20);
    const QString title = titles[int(c.step)];
    const bool joined = c.compact && c.step != Step::overview;
    EXPECT_EQ(heading()->titleLabel()->text(), joined ? QString(title).replace('\n', ' ') : title);
    if (c.step == Step::permissions) {
        EXPECT_EQ(illustrationColumn()->width(), c.compact ? 360 : 400);
        ASSERT_NE(walkthrough(), nullptr);
        EXPECT_EQ(find<QWidget>(walkthrough(), QStringLiteral("permission-walkthrough-picture"))->height(),
                  c.compact ? 210 : 280);
        EXPECT_EQ(contentColumn()->width(), 300);
    }
    if (c.step == Step::language) {
        const int margin = c.compact ? 16 : 44;
        EXPECT_EQ(illustrationColumn()->layout()->contentsMargins(), QMargins(margin, margin, margin, margin));
    }
    if (c.compact && c.step != Step::overview) {
        shoot(QStringLiteral("compact-") + QString::number(int(c.step)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Heights, CompactTest,
    ::testing::Values(HeightCase{579, Step::permissions, true}, HeightCase{580, Step::permissions, false},
                      HeightCase{579, Step::language, true}, HeightCase{580, Step::language, false},
                      HeightCase{579, Step::overview, true}, HeightCase{580, Step::overview, false}));

// While shown, the guide refreshes the permissions at once and then every 0.75 s; hidden, it leaves
// no sleep behind and refreshes no more.
TEST_F(InputJourneyViewTest, PollsThePermissionsWhileShown)
{
    source->setReduceMotion(true);
    AppModelTesting::placeInputJourney(*model, InputJourney{});
    ASSERT_TRUE(model->microphoneAllowed());
    const int sleepers = clock->pendingSleepers();
    microphonePermission->authorized = false;
    view = std::make_unique<InputJourneyView>(model.get());
    view->resize(1000, 730);
    view->show();
    ASSERT_TRUE(serveUntil([this] { return !model->microphoneAllowed(); })) << "refreshed at once";

    microphonePermission->authorized = true;
    pass(std::chrono::milliseconds(749));
    EXPECT_FALSE(model->microphoneAllowed());
    pass(std::chrono::milliseconds(1));
    EXPECT_TRUE(serveUntil([this] { return model->microphoneAllowed(); })) << "refreshed at 0.75 s";

    microphonePermission->authorized = false;
    pass(std::chrono::milliseconds(749));
    EXPECT_TRUE(model->microphoneAllowed());
    pass(std::chrono::milliseconds(1));
    EXPECT_TRUE(serveUntil([this] { return !model->microphoneAllowed(); })) << "refreshed at 1.5 s";

    view->hide();
    settleNow();
    EXPECT_EQ(clock->pendingSleepers(), sleepers);
    microphonePermission->authorized = true;
    pass(std::chrono::seconds(5));
    EXPECT_FALSE(model->microphoneAllowed());

    // Shown again, it refreshes again.
    view->show();
    EXPECT_TRUE(serveUntil([this] { return model->microphoneAllowed(); }));
}

struct LossCase
{
    Step step;
    // Which permission goes: 0 microphone, 1 accessibility, 2 shortcut.
    int lost;
    bool returns;
};

void PrintTo(const LossCase& c, std::ostream* out)
{
    static const char* const permissions[] = {"microphone", "accessibility", "shortcut"};
    *out << stepName(c.step) << " losing the " << permissions[c.lost];
}

class ReadinessLossTest : public InputJourneyViewTest, public ::testing::WithParamInterface<LossCase>
{
};

// Losing any permission past the permissions step resets the dictation and returns to the
// permissions; on the overview and the permissions step nothing moves.
TEST_P(ReadinessLossTest, ReturnsToThePermissionsPastThem)
{
    const LossCase& c = GetParam();
    // Dictated before the guide shows: its refresh would move virtual time on while the service answers.
    dictate(QStringLiteral("Kept."));
    ASSERT_EQ(model->dictation()->phase(), DictationPhase::delivered);
    open(c.step, true, true);
    allow(c.lost != 0, c.lost != 1, c.lost != 2);
    ASSERT_FALSE(model->inputPermissionsReady());
    EXPECT_EQ(step(), c.returns ? Step::permissions : c.step);
    EXPECT_EQ(model->dictation()->phase(), c.returns ? DictationPhase::idle : DictationPhase::delivered);
    EXPECT_TRUE(model->inputJourney()->shortcutDetected) << "flags are kept";
    EXPECT_TRUE(model->inputJourney()->practiced);

    // Ready again: nothing moves.
    allow(true, true, true);
    EXPECT_EQ(step(), c.returns ? Step::permissions : c.step);
}

INSTANTIATE_TEST_SUITE_P(Losses, ReadinessLossTest,
                         ::testing::Values(LossCase{Step::language, 0, true}, LossCase{Step::shortcut, 1, true},
                                           LossCase{Step::practice, 2, true}, LossCase{Step::complete, 0, true},
                                           LossCase{Step::overview, 0, false}, LossCase{Step::permissions, 1, false}));

// On the shortcut step a new shortcut choice has to be detected again.
TEST_F(InputJourneyViewTest, ANewShortcutChoiceHasToBeDetectedAgain)
{
    open(Step::shortcut, true, false);
    EXPECT_TRUE(continueButton()->isEnabled());
    model->dictation()->setShortcutChoice(ShortcutChoice::rightOption);
    settleNow();
    EXPECT_FALSE(model->inputJourney()->shortcutDetected);
    EXPECT_FALSE(continueButton()->isEnabled());
}

// Step changes fade in over 0.2 s, at once under reduce motion.
TEST_F(InputJourneyViewTest, StepChangesFadeIn)
{
    open(Step::overview);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(
        find<QWidget>(stage(), QStringLiteral("journey-middle"))->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->isEnabled()) << "at rest";
    pressContinue();
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.0);
    EXPECT_TRUE(effect->isEnabled());
    pass(std::chrono::milliseconds(100));
    EXPECT_NEAR(effect->opacity(), 0.5, 0.05);
    pass(std::chrono::milliseconds(100));
    EXPECT_NEAR(effect->opacity(), 1.0, 1e-9);
    // The next frame finds it arrived.
    pass(std::chrono::milliseconds(50));
    EXPECT_FALSE(effect->isEnabled());

    source->setReduceMotion(true);
    pressBack();
    EXPECT_NEAR(effect->opacity(), 1.0, 1e-9);
    EXPECT_FALSE(effect->isEnabled());
}

struct CardCase
{
    bool microphone;
    bool accessibility;
    bool shortcut;
    PermissionCard::Status accessibilityStatus;
    PermissionCard::Status microphoneStatus;
};

void PrintTo(const CardCase& c, std::ostream* out)
{
    *out << "microphone " << c.microphone << ", accessibility " << c.accessibility << ", shortcut " << c.shortcut;
}

class PermissionCardsTest : public InputJourneyViewTest, public ::testing::WithParamInterface<CardCase>
{
};

// The cards follow the permissions: Accessibility counts only with the shortcut working; the
// microphone can be allowed once Accessibility works, and shows "Enabled" whenever it is allowed.
// An enabled card has an accent border, the others a hairline; the walkthrough follows too.
TEST_P(PermissionCardsTest, ShowEachPermissionsState)
{
    const CardCase& c = GetParam();
    allow(c.microphone, c.accessibility, c.shortcut);
    open(Step::permissions);
    JourneyPermissionsStep* permissions = permissionsStep();
    ASSERT_NE(permissions, nullptr);
    using Status = PermissionCard::Status;
    const std::pair<PermissionCard*, Status> cards[] = {
        {find<PermissionCard>(permissions, QStringLiteral("journey-permission-accessibility")), c.accessibilityStatus},
        {find<PermissionCard>(permissions, QStringLiteral("journey-permission-microphone")), c.microphoneStatus}};
    const QImage image = view->grab().toImage();
    for (const auto& [card, status] : cards) {
        SCOPED_TRACE(card->objectName().toStdString());
        EXPECT_EQ(find<QWidget>(card, QStringLiteral("permission-enabled"))->isVisible(), status == Status::enabled);
        EXPECT_EQ(find<ActionButton>(card, QStringLiteral("permission-allow"))->isVisible(), status == Status::allow);
        if (status == Status::allow) {
            EXPECT_TRUE(
                drawnAs(*find<ActionButton>(card, QStringLiteral("permission-allow")), ActionButtonLook::prominent()));
        }
        EXPECT_EQ(card->width(), 300);
        QColor border =
            status == Status::enabled ? Palette::accent(Appearance::light) : Palette::hairline(Appearance::light);
        if (status == Status::enabled) {
            border.setAlphaF(0.4f);
        }
        const QPoint edge = card->mapTo(view.get(), QPoint(0, card->height() / 2));
        EXPECT_TRUE(pixelNear(image, edge.x(), edge.y(), over(border, Qt::white), 3));
        const QPoint inside = card->mapTo(view.get(), QPoint(card->width() - 4, card->height() / 2));
        EXPECT_TRUE(pixelNear(image, inside.x(), inside.y(), Qt::white, 1));
    }
    const PermissionCard* accessibility = cards[0].first;
    const PermissionCard* microphone = cards[1].first;
    EXPECT_EQ(find<KitLabel>(accessibility, QStringLiteral("permission-title"))->text(),
              QStringLiteral("Insert words into other apps"));
    EXPECT_EQ(find<SymbolView>(accessibility, QStringLiteral("permission-symbol"))->symbol(),
              QStringLiteral("cursorarrow.click"));
    EXPECT_EQ(find<KitLabel>(microphone, QStringLiteral("permission-title"))->text(),
              QStringLiteral("Hear your voice"));
    EXPECT_EQ(find<SymbolView>(microphone, QStringLiteral("permission-symbol"))->symbol(), QStringLiteral("mic"));
    EXPECT_EQ(find<LinkButton>(permissions, QStringLiteral("journey-permission-help"))->text(),
              QStringLiteral("Enabled, but not working?"));
    ASSERT_NE(walkthrough(), nullptr);
    EXPECT_EQ(walkthrough()->microphone(), c.accessibility && c.shortcut);
    EXPECT_EQ(walkthrough()->granted(), c.microphone && c.accessibility && c.shortcut);
    shoot(QStringLiteral("permissions-") + QString::number(c.microphone) + QString::number(c.accessibility) +
          QString::number(c.shortcut));
}

using Status = PermissionCard::Status;
INSTANTIATE_TEST_SUITE_P(States, PermissionCardsTest,
                         ::testing::Values(CardCase{true, true, false, Status::allow, Status::enabled},
                                           CardCase{false, true, false, Status::allow, Status::waiting},
                                           CardCase{true, false, false, Status::allow, Status::enabled},
                                           CardCase{false, true, true, Status::enabled, Status::allow},
                                           CardCase{true, true, true, Status::enabled, Status::enabled}));

class AccessibilityAllowTest : public InputJourneyViewTest, public ::testing::WithParamInterface<bool>
{
};

// "Allow" on the Accessibility card turns the desktop's accessibility switch on and opens its
// accessibility settings, also when the program is already trusted (the shortcut is what fails).
TEST_P(AccessibilityAllowTest, TurnsTheSwitchOnAndOpensTheSettings)
{
    const bool trusted = GetParam();
    allow(true, trusted, false);
    open(Step::permissions);
    PermissionCard* card = find<PermissionCard>(permissionsStep(), QStringLiteral("journey-permission-accessibility"));
    ASSERT_TRUE(find<ActionButton>(card, QStringLiteral("permission-allow"))->isVisible());
    QTest::mouseClick(find<ActionButton>(card, QStringLiteral("permission-allow")), Qt::LeftButton);
    EXPECT_TRUE(serveUntil([this] { return !desktopSettings->opened.isEmpty(); }));
    EXPECT_TRUE(desktopSettings->accessibilityEnabled);
    EXPECT_EQ(desktopSettings->opened, QList<DesktopSettings::Pane>{DesktopSettings::Pane::accessibility});
    EXPECT_EQ(model->message(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Trust, AccessibilityAllowTest, ::testing::Bool());

// The microphone's "Allow" reads the permission again and, still missing, opens the sound settings.
TEST_F(InputJourneyViewTest, MicrophoneAllowOpensTheSoundSettings)
{
    allow(false, true, true);
    open(Step::permissions);
    PermissionCard* card = find<PermissionCard>(permissionsStep(), QStringLiteral("journey-permission-microphone"));
    ASSERT_TRUE(find<ActionButton>(card, QStringLiteral("permission-allow"))->isVisible());
    QTest::mouseClick(find<ActionButton>(card, QStringLiteral("permission-allow")), Qt::LeftButton);
    EXPECT_TRUE(serveUntil([this] { return !desktopSettings->opened.isEmpty(); }));
    EXPECT_EQ(desktopSettings->opened, QList<DesktopSettings::Pane>{DesktopSettings::Pane::sound});
    EXPECT_FALSE(desktopSettings->accessibilityEnabled);
}

// Without a settings program the model's message shows on the guide's line, as plain text.
TEST_F(InputJourneyViewTest, TheModelsMessageShowsAsPlainText)
{
    desktopSettings->hasSettingsProgram = false;
    allow(true, false, false);
    open(Step::permissions);
    EXPECT_FALSE(messageLabel()->isVisible());
    QTest::mouseClick(
        find<ActionButton>(find<PermissionCard>(permissionsStep(), QStringLiteral("journey-permission-accessibility")),
                           QStringLiteral("permission-allow")),
        Qt::LeftButton);
    EXPECT_TRUE(serveUntil([this] { return model->message().has_value(); }));
    EXPECT_TRUE(messageLabel()->isVisible());
    EXPECT_EQ(messageLabel()->text(), QStringLiteral("Open your desktop's accessibility settings and turn on "
                                                     "assistive technologies, then try again."));
    shoot(QStringLiteral("message"));

    model->setMessage(QStringLiteral("<b>x</b>"));
    EXPECT_EQ(messageLabel()->text(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(messageLabel()->textFormat(), Qt::PlainText);
    model->setMessage(std::nullopt);
    EXPECT_FALSE(messageLabel()->isVisible());
}

// The help link opens a 300 px popover with its advice; a second click or a dismissal closes it.
TEST_F(InputJourneyViewTest, TheHelpLinkTogglesItsPopover)
{
    open(Step::permissions);
    JourneyPermissionsStep* permissions = permissionsStep();
    QTest::mouseClick(find<LinkButton>(permissions, QStringLiteral("journey-permission-help")), Qt::LeftButton);
    EXPECT_TRUE(helpShown());
    PopoverFrame* popover = helpPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->width(), 300);
    auto* text = popover->findChild<KitLabel*>(QStringLiteral("journey-permission-help-text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Quibrel turns on your desktop’s assistive technologies itself. If "
                                           "typing still fails, turn them on in your desktop’s accessibility "
                                           "settings and restart the app you type into. Quit other apps using the "
                                           "same shortcut. Return here to check again."));
    QTest::mouseClick(find<LinkButton>(permissions, QStringLiteral("journey-permission-help")), Qt::LeftButton);
    EXPECT_FALSE(helpShown());
    EXPECT_EQ(helpPopover(), nullptr);

    QTest::mouseClick(find<LinkButton>(permissions, QStringLiteral("journey-permission-help")), Qt::LeftButton);
    ASSERT_NE(helpPopover(), nullptr);
    helpPopover()->close();
    EXPECT_FALSE(helpShown());
}

// With the default output the spoken language stays: "Keep original language" selected, no menu,
// the illustration naming "Original language".
TEST_F(InputJourneyViewTest, TheDefaultOutputKeepsTheOriginalLanguage)
{
    open(Step::language);
    JourneyLanguageStep* language = languageStep();
    ASSERT_NE(language, nullptr);
    EXPECT_TRUE(keepOption()->isChecked());
    EXPECT_FALSE(translateOption()->isChecked());
    EXPECT_EQ(keepOption()->text(), QStringLiteral("Keep original language"));
    EXPECT_EQ(translateOption()->text(), QStringLiteral("Translate my voice"));
    EXPECT_FALSE(find<LanguageMenu>(language, QStringLiteral("outputLanguage"))->isVisible());
    JourneyLanguageIllustration* illustration = languageIllustration();
    ASSERT_NE(illustration, nullptr);
    EXPECT_EQ(find<KitLabel>(illustration, QStringLiteral("journey-language-name"))->text(),
              QStringLiteral("Original language"));
    EXPECT_EQ(shownSymbol(illustration), QStringLiteral("text.bubble"));
    EXPECT_EQ(find<KitLabel>(illustration, QStringLiteral("journey-language-meaning"))->text(),
              QStringLiteral("Speak in any language. Keep your words in that language."));

    // The selected option on its faint accent, the other on the surface.
    const QImage image = view->grab().toImage();
    const QColor page = OnboardingPalette::background(Appearance::light);
    QColor selected = Palette::accent(Appearance::light);
    selected.setAlphaF(0.08f);
    const QPoint keep = keepOption()->mapTo(view.get(), QPoint(keepOption()->width() / 2, 4));
    EXPECT_TRUE(pixelNear(image, keep.x(), keep.y(), over(selected, page), 2));
    const QPoint other = translateOption()->mapTo(view.get(), QPoint(translateOption()->width() / 2, 4));
    EXPECT_TRUE(pixelNear(image, other.x(), other.y(), Qt::white, 1));
    shoot(QStringLiteral("language-keep"));
}

// "Translate my voice" starts with English and shows the menu; pressed again, or with another
// language chosen meanwhile, it changes nothing.
TEST_F(InputJourneyViewTest, TranslateMyVoiceStartsWithEnglish)
{
    open(Step::language);
    JourneyLanguageStep* language = languageStep();
    QTest::mouseClick(translateOption(), Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_TRUE(settleWithin([this] { return output().tag.has_value(); }));
    EXPECT_EQ(output(), OutputLanguage::target(QStringLiteral("en")));
    EXPECT_TRUE(translateOption()->isChecked());
    EXPECT_FALSE(keepOption()->isChecked());
    EXPECT_TRUE(find<LanguageMenu>(language, QStringLiteral("outputLanguage"))->isVisible());
    EXPECT_EQ(shownSymbol(languageIllustration()), QStringLiteral("character.bubble"));
    EXPECT_EQ(find<KitLabel>(languageIllustration(), QStringLiteral("journey-language-name"))->text(),
              InputLanguages::displayName(QStringLiteral("en")));
    EXPECT_EQ(find<KitLabel>(languageIllustration(), QStringLiteral("journey-language-meaning"))->text(),
              QStringLiteral("Speak naturally. Your text arrives in the language you choose."));
    shoot(QStringLiteral("language-translate"));

    QTest::mouseClick(translateOption(), Qt::LeftButton);
    serveAWhile();
    EXPECT_EQ(output(), OutputLanguage::target(QStringLiteral("en")));

    awaitTask(model->preferences()->setOutputLanguage(QStringLiteral("fr")));
    QTest::mouseClick(translateOption(), Qt::LeftButton);
    serveAWhile();
    EXPECT_EQ(output(), OutputLanguage::target(QStringLiteral("fr")));

    QTest::mouseClick(keepOption(), Qt::LeftButton);
    ASSERT_TRUE(settleWithin([this] { return !output().tag.has_value(); }));
    EXPECT_EQ(output(), OutputLanguage::preserveKind());
    EXPECT_FALSE(find<LanguageMenu>(language, QStringLiteral("outputLanguage"))->isVisible());
}

// A target without a tag translates (the menu shows) into no language in particular.
TEST_F(InputJourneyViewTest, ATargetWithoutATagCountsAsTranslating)
{
    const auto untagged = [](InputPreferences& preferences) {
        preferences.output.language = OutputLanguage{QStringLiteral("target"), std::nullopt};
    };
    awaitTask(model->preferences()->updatePreferences(untagged));
    ASSERT_EQ(output().kind, QStringLiteral("target"));
    open(Step::language);
    EXPECT_TRUE(translateOption()->isChecked());
    EXPECT_TRUE(find<LanguageMenu>(languageStep(), QStringLiteral("outputLanguage"))->isVisible());
    EXPECT_EQ(find<KitLabel>(languageIllustration(), QStringLiteral("journey-language-name"))->text(),
              QStringLiteral("Original language"));
}

// "Keep original language" while a dictation is processing leaves the output as it is.
// The dictation gets to processing before the guide opens: while the recorder starts (real time, on
// its worker), a wait that serves short sleeps would step the guide's 0.75 s refresh again and again,
// hours of virtual time, past the session's expiry.
TEST_F(InputJourneyViewTest, KeepingTheLanguageWhileProcessingChangesNothing)
{
    awaitTask(model->preferences()->setOutputLanguage(QStringLiteral("de")));
    process();
    open(Step::language);
    QTest::mouseClick(keepOption(), Qt::LeftButton);
    settleNow();
    EXPECT_EQ(output(), OutputLanguage::target(QStringLiteral("de")));
    EXPECT_TRUE(translateOption()->isChecked());
    model->dictation()->resetDictation();
    // The service is asked for the job to cancel until it gives up, before the test ends (the guide's
    // refresh would sleep on).
    view.reset();
    const auto lookups = [this] {
        const QList<FakeService::Request> requests = service.requests();
        return std::count_if(requests.begin(), requests.end(), [](const FakeService::Request& request) {
            return request.path.startsWith(QStringLiteral("/v1/input-jobs/by-client-request/"));
        });
    };
    EXPECT_TRUE(settle([&] { return lookups() == InputAPI::cancellationLookups && clock->pendingSleepers() == 0; }));
    serveAWhile();
    EXPECT_EQ(clock->pendingSleepers(), 0);
}

} // namespace

namespace {

using Key = KeyEventSource::Key;
using namespace std::chrono_literals;

// The guide's last three steps over the same fixture.
class JourneyLastStepsTest : public InputJourneyViewTest
{
public:
    // Waits that serve only the sleeps shorter than the guide's 0.75 s refresh: a wait for real time
    // (the recorder on its worker) would otherwise step the refresh on and on, hours of virtual time.
    bool settleShort(const std::function<bool()>& done) { return settleWithin(done, 500ms); }

    // The service answers the next dictation with `text`.
    void answerWith(const QString& text)
    {
        const InputJob done = serviceJob(QStringLiteral("succeeded"), text);
        service.on("POST", QStringLiteral("/v1/input"), jobReply(done));
        service.on("PUT", receiptPath(done), FakeService::Reply::json("{\"data\":{}}"));
    }

    // A practice dictation from the step's button, from start to delivery.
    void practise(const QString& text)
    {
        answerWith(text);
        JourneyPracticeStep* practice = practiceStep();
        ASSERT_NE(practice, nullptr);
        QTest::mouseClick(find<ActionButton>(practice, QStringLiteral("journey-practice-dictation")), Qt::LeftButton);
        ASSERT_TRUE(settleShort([this] { return model->dictation()->phase() == DictationPhase::listening; }));
        record(0.5);
        QTest::mouseClick(find<ActionButton>(practice, QStringLiteral("journey-practice-dictation")), Qt::LeftButton);
        ASSERT_TRUE(settleShort([this] { return model->dictation()->phase() == DictationPhase::delivered; }));
    }

    QStandardItem* pickerRow(ShortcutChoice choice) const
    {
        QComboBox* picker = find<QComboBox>(shortcutStep(), QStringLiteral("journey-shortcut"));
        auto* rows = qobject_cast<QStandardItemModel*>(picker->model());
        return rows->item(picker->findData(QVariant::fromValue(int(choice))));
    }
};

// Without a journey the shortcut's status asks for the shortcut and the key card has a hairline.
TEST_F(JourneyLastStepsTest, WithoutAJourneyTheShortcutIsNotDetected)
{
    AppModelTesting::placeInputJourney(*model, std::nullopt);
    JourneyShortcutStep step(model.get());
    JourneyShortcutIllustration illustration(model.get());
    EXPECT_EQ(find<SymbolLabel>(&step, QStringLiteral("journey-shortcut-status"))->accessibleName(),
              QStringLiteral("Hold your shortcut to test it"));
    EXPECT_EQ(find<SymbolLabel>(&step, QStringLiteral("journey-shortcut-status"))->symbol(),
              QStringLiteral("keyboard"));
    EXPECT_TRUE(keyCardBorderIs(find<ShortcutKeyCard>(&illustration, QStringLiteral("journey-shortcut-key")),
                                Palette::hairline(Appearance::light)));
    EXPECT_FALSE(find<FnShortcutHelp>(&step, QStringLiteral("fnShortcutHelp"))->isVisibleTo(&step));
}

// The pop-up offers the three shortcuts in order under its accessible name; the shortcut detected
// on this step turns the status and the card's 2 px border to the accent; another choice has to be
// detected again.
TEST_F(JourneyLastStepsTest, TheShortcutIsDetectedWithoutRecording)
{
    open(Step::shortcut);
    JourneyShortcutStep* shortcut = shortcutStep();
    ASSERT_NE(shortcut, nullptr);
    QComboBox* picker = find<QComboBox>(shortcut, QStringLiteral("journey-shortcut"));
    EXPECT_EQ(picker->accessibleName(), QStringLiteral("Dictation shortcut"));
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Ctrl+Alt"));
    EXPECT_EQ(picker->itemText(1), QStringLiteral("Fn"));
    EXPECT_EQ(picker->itemText(2), QStringLiteral("Right Alt"));
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(picker->width(), contentColumn()->width());
    EXPECT_EQ(find<KitLabel>(shortcut, QStringLiteral("journey-shortcut-note"))->text(),
              QStringLiteral("No recording starts during this test."));
    ShortcutKeyCard* card = find<ShortcutKeyCard>(shortcutIllustration(), QStringLiteral("journey-shortcut-key"));
    EXPECT_EQ(find<SymbolLabel>(shortcut, QStringLiteral("journey-shortcut-status"))->accessibleName(),
              QStringLiteral("Hold your shortcut to test it"));
    EXPECT_TRUE(keyCardBorderIs(card, Palette::hairline(Appearance::light)));
    EXPECT_EQ(find<KitLabel>(shortcutIllustration(), QStringLiteral("journey-shortcut-gesture"))->text(),
              QStringLiteral("Hold · Speak · Release"));
    shoot(QStringLiteral("shortcut"));

    // Held past the start delay: detected, nothing recorded.
    keys->press(Key::leftControl);
    keys->press(Key::leftAlt);
    pass(300ms);
    keys->release(Key::leftAlt);
    keys->release(Key::leftControl);
    settleNow();
    ASSERT_TRUE(model->inputJourney()->shortcutDetected);
    EXPECT_EQ(model->dictation()->phase(), DictationPhase::idle);
    EXPECT_EQ(find<SymbolLabel>(shortcut, QStringLiteral("journey-shortcut-status"))->accessibleName(),
              QStringLiteral("Shortcut detected"));
    EXPECT_EQ(find<SymbolLabel>(shortcut, QStringLiteral("journey-shortcut-status"))->symbol(),
              QStringLiteral("checkmark.circle.fill"));
    EXPECT_TRUE(keyCardBorderIs(card, QColor(QStringLiteral("#007AFF"))));
    EXPECT_TRUE(continueButton()->isEnabled());
    const QImage image = view->grab().toImage();
    const QPoint edge = card->mapTo(view.get(), QPoint(1, card->height() / 2));
    EXPECT_TRUE(pixelNear(image, edge.x(), edge.y(), QColor(QStringLiteral("#007AFF")), 8));
    const QPoint inside = card->mapTo(view.get(), QPoint(4, card->height() / 2));
    EXPECT_TRUE(pixelNear(image, inside.x(), inside.y(), Qt::white, 2));
    shoot(QStringLiteral("shortcut-detected"));

    picker->activated(2);
    settleNow();
    EXPECT_EQ(model->dictation()->shortcutChoice(), ShortcutChoice::rightOption);
    EXPECT_FALSE(model->inputJourney()->shortcutDetected);
    EXPECT_EQ(find<SymbolLabel>(shortcut, QStringLiteral("journey-shortcut-status"))->accessibleName(),
              QStringLiteral("Hold your shortcut to test it"));
    EXPECT_TRUE(keyCardBorderIs(card, Palette::hairline(Appearance::light)));
    EXPECT_EQ(card->accessibleName(), QStringLiteral("Right Alt"));
    EXPECT_FALSE(find<FnShortcutHelp>(shortcut, QStringLiteral("fnShortcutHelp"))->isVisible());
}

// With Fn the card shows "Fn" and the help card follows the status; its button opens
// the keyboard settings.
TEST_F(JourneyLastStepsTest, FnShowsItsKeyAndItsHelp)
{
    model->dictation()->setShortcutChoice(ShortcutChoice::fn);
    open(Step::shortcut);
    JourneyShortcutStep* shortcut = shortcutStep();
    EXPECT_EQ(find<QComboBox>(shortcut, QStringLiteral("journey-shortcut"))->currentText(), QStringLiteral("Fn"));
    EXPECT_EQ(find<ShortcutKeyCard>(shortcutIllustration(), QStringLiteral("journey-shortcut-key"))->accessibleName(),
              QStringLiteral("Fn"));
    FnShortcutHelp* help = find<FnShortcutHelp>(shortcut, QStringLiteral("fnShortcutHelp"));
    ASSERT_TRUE(help->isVisible());
    auto* header = find<DisclosureButton>(help, QStringLiteral("fn-help-header"));
    auto* explanation = find<KitLabel>(help, QStringLiteral("fn-help-explanation"));
    auto* settingsButton = find<LinkButton>(help, QStringLiteral("fn-help-open-settings"));
    EXPECT_EQ(header->text(), QStringLiteral("Fn opens emoji or system dictation?"));
    EXPECT_FALSE(header->isChecked());
    EXPECT_FALSE(settingsButton->isVisible());
    QTest::mouseClick(header, Qt::LeftButton);
    ASSERT_TRUE(header->isChecked());
    EXPECT_TRUE(explanation->isVisible());
    EXPECT_EQ(explanation->text(), QStringLiteral("If a shortcut in your desktop’s keyboard settings uses Fn, "
                                                  "remove it there. Quibrel can still use this key."));
    ASSERT_TRUE(settingsButton->isVisible());
    EXPECT_EQ(settingsButton->text(), QStringLiteral("Open Keyboard settings"));
    settleNow();
    shoot(QStringLiteral("shortcut-fn"));
    find<QComboBox>(shortcut, QStringLiteral("journey-shortcut"))->showPopup();
    settleNow();
    takeScreenshot(*find<QComboBox>(shortcut, QStringLiteral("journey-shortcut"))->view()->window(),
                   QStringLiteral("journey-shortcut-popup"), Qt::white);
    find<QComboBox>(shortcut, QStringLiteral("journey-shortcut"))->hidePopup();

    QTest::mouseClick(settingsButton, Qt::LeftButton);
    EXPECT_TRUE(serveUntil([this] { return !desktopSettings->opened.isEmpty(); }));
    EXPECT_EQ(desktopSettings->opened, QList<DesktopSettings::Pane>{DesktopSettings::Pane::keyboard});
}

// A keyboard that does not report Fn to the session has the Fn row off: chosen, it would end input
// and send the guide back to the permissions.
TEST_F(JourneyLastStepsTest, AKeyboardWithoutFnHasThatRowOff)
{
    keys->reportsFn = false;
    open(Step::shortcut);
    EXPECT_FALSE(pickerRow(ShortcutChoice::fn)->isEnabled());
    EXPECT_TRUE(pickerRow(ShortcutChoice::controlOption)->isEnabled());
    EXPECT_TRUE(pickerRow(ShortcutChoice::rightOption)->isEnabled());

    keys->reportsFn = true;
    open(Step::shortcut);
    EXPECT_TRUE(pickerRow(ShortcutChoice::fn)->isEnabled());
}

// The practice step at rest: the chat scene, the full language menu, the style editor on the cached
// instructions, "Try dictation" and no Cancel; the area shows its placeholder.
TEST_F(JourneyLastStepsTest, ThePracticeStepAtRest)
{
    open(Step::practice, true, false);
    setMiddleHeight(620);
    JourneyPracticeStep* practice = practiceStep();
    ASSERT_NE(practice, nullptr);
    JourneyPracticeIllustration* illustration = practiceIllustration();
    ASSERT_NE(illustration, nullptr);
    EXPECT_EQ(find<MacSegmentedPicker>(practice, QStringLiteral("journey-practice-scene"))->accessibleName(),
              QStringLiteral("Practice scene"));
    EXPECT_EQ(segmentsOf(*find<MacSegmentedPicker>(practice, QStringLiteral("journey-practice-scene"))).at(0)->text(),
              QStringLiteral("Chat"));
    EXPECT_EQ(segmentsOf(*find<MacSegmentedPicker>(practice, QStringLiteral("journey-practice-scene"))).at(1)->text(),
              QStringLiteral("Email"));
    EXPECT_EQ(find<MacSegmentedPicker>(practice, QStringLiteral("journey-practice-scene"))->selection(),
              QVariant(false));
    // The regular form names the kept language in full, where the compact form would say "Original".
    EXPECT_EQ(find<LanguageMenu>(practice, QStringLiteral("outputLanguage"))->accessibleName(),
              QStringLiteral("Original language"));
    EXPECT_EQ(
        find(find<LanguageMenu>(practice, QStringLiteral("outputLanguage")), QStringLiteral("outputLanguagePopover")),
        nullptr);
    EXPECT_EQ(find<ActionButton>(practice, QStringLiteral("journey-practice-dictation"))->text(),
              QStringLiteral("Try dictation"));
    EXPECT_TRUE(drawnAs(*find<ActionButton>(practice, QStringLiteral("journey-practice-dictation")),
                        ActionButtonLook::prominent(QStringLiteral("mic.fill"))));
    EXPECT_TRUE(find<ActionButton>(practice, QStringLiteral("journey-practice-dictation"))->isEnabled());
    EXPECT_FALSE(find<LinkButton>(practice, QStringLiteral("journey-practice-cancel"))->isVisible());
    EXPECT_EQ(find<SymbolLabel>(illustration, QStringLiteral("journey-practice-header"))->accessibleName(),
              QStringLiteral("Message practice"));
    EXPECT_EQ(find<KitLabel>(illustration, QStringLiteral("journey-practice-suggestion"))->text(),
              QStringLiteral("Try: Shall we meet tomorrow afternoon at three?"));
    EXPECT_TRUE(find<QWidget>(illustration, QStringLiteral("journey-practice-chat"))->isVisible());
    EXPECT_FALSE(find<QWidget>(illustration, QStringLiteral("journey-practice-email"))->isVisible());
    PracticeTextArea* area = find<PracticeTextArea>(illustration, QStringLiteral("journey-practice-area"));
    ASSERT_NE(find<PlainTextField>(area, QStringLiteral("journey-practice")), nullptr);
    EXPECT_EQ(area->height(), 170);
    EXPECT_TRUE(find<PlainTextField>(area, QStringLiteral("journey-practice"))->document()->isEmpty());
    EXPECT_FALSE(find<SymbolLabel>(illustration, QStringLiteral("journey-practice-ready"))->isVisible());
    EXPECT_FALSE(find<QWidget>(illustration, QStringLiteral("journey-practice-levels"))->isVisible());
    EXPECT_FALSE(find<ActivitySpinner>(illustration, QStringLiteral("journey-practice-spinner"))->isVisible());
    // The card behind the scene is the column's whole width, its margins inside.
    EXPECT_EQ(illustration->width(), 400);
    EXPECT_EQ(illustration->layout()->contentsMargins(), QMargins(26, 26, 26, 26));
    shoot(QStringLiteral("practice-chat"));

    // Compact, the same illustration tightens: the user's cursor in the area stays.
    setMiddleHeight(579);
    ASSERT_EQ(practiceIllustration(), illustration);
    EXPECT_EQ(illustration->width(), 360);
    EXPECT_EQ(area->height(), 100);
    EXPECT_EQ(illustration->layout()->contentsMargins(), QMargins(16, 16, 16, 16));
    EXPECT_EQ(illustration->layout()->spacing(), 10);
    setMiddleHeight(620);

    // The scene is the guide's: the e-mail changes the illustration only.
    QTest::mouseClick(segmentsOf(*find<MacSegmentedPicker>(practice, QStringLiteral("journey-practice-scene"))).at(1),
                      Qt::LeftButton);
    EXPECT_TRUE(
        segmentsOf(*find<MacSegmentedPicker>(practice, QStringLiteral("journey-practice-scene"))).at(1)->isChecked());
    EXPECT_EQ(find<SymbolLabel>(illustration, QStringLiteral("journey-practice-header"))->accessibleName(),
              QStringLiteral("Email practice"));
    EXPECT_EQ(find<SymbolLabel>(illustration, QStringLiteral("journey-practice-header"))->symbol(),
              QStringLiteral("envelope"));
    EXPECT_EQ(find<KitLabel>(illustration, QStringLiteral("journey-practice-suggestion"))->text(),
              QStringLiteral("Try: Please send me the updated proposal by Friday. Thank you!"));
    EXPECT_TRUE(find<QWidget>(illustration, QStringLiteral("journey-practice-email"))->isVisible());
    EXPECT_FALSE(find<QWidget>(illustration, QStringLiteral("journey-practice-chat"))->isVisible());
    shoot(QStringLiteral("practice-email"));
}

// Preparing: "Try dictation" off, Cancel shown, scene and style editor off, no status. Listening:
// "Finish" on with Cancel, the level bars. Delivered: the text in the area, "Your words, ready to
// use", no Cancel, Continue on.
TEST_F(JourneyLastStepsTest, APracticeDictationRunsIntoTheArea)
{
    open(Step::practice, true, false);
    JourneyPracticeStep* practice = practiceStep();
    JourneyPracticeIllustration* illustration = practiceIllustration();
    struct Seen
    {
        bool dictationEnabled = true;
        bool cancelShown = false;
        bool sceneEnabled = true;
        bool editorEnabled = true;
        bool anyStatus = true;
    };
    std::optional<Seen> preparing;
    QObject::connect(model->dictation(), &DictationSession::phaseChanged, view.get(), [&] {
        if (model->dictation()->phase() == DictationPhase::preparing) {
            preparing =
                Seen{find<ActionButton>(practice, QStringLiteral("journey-practice-dictation"))->isEnabled(),
                     !find<LinkButton>(practice, QStringLiteral("journey-practice-cancel"))->isHidden(),
                     find<MacSegmentedPicker>(practice, QStringLiteral("journey-practice-scene"))->isEnabled(),
                     find<InputPromptEditor>(practice, QStringLiteral("inputPromptEditor"))->isEnabled(),
                     !find<QWidget>(illustration, QStringLiteral("journey-practice-levels"))->isHidden() ||
                         !find<ActivitySpinner>(illustration, QStringLiteral("journey-practice-spinner"))->isHidden() ||
                         !find<SymbolLabel>(illustration, QStringLiteral("journey-practice-ready"))->isHidden()};
        }
    });
    answerWith(QStringLiteral("Hello"));
    QTest::mouseClick(find<ActionButton>(practice, QStringLiteral("journey-practice-dictation")), Qt::LeftButton);
    ASSERT_TRUE(settleShort([this] { return model->dictation()->phase() == DictationPhase::listening; }));
    ASSERT_TRUE(preparing.has_value());
    EXPECT_FALSE(preparing->dictationEnabled);
    EXPECT_TRUE(preparing->cancelShown);
    EXPECT_FALSE(preparing->sceneEnabled);
    EXPECT_FALSE(preparing->editorEnabled);
    EXPECT_FALSE(preparing->anyStatus);

    EXPECT_EQ(find<ActionButton>(practice, QStringLiteral("journey-practice-dictation"))->text(),
              QStringLiteral("Finish"));
    EXPECT_TRUE(drawnAs(*find<ActionButton>(practice, QStringLiteral("journey-practice-dictation")),
                        ActionButtonLook::prominent(QStringLiteral("checkmark"))));
    EXPECT_TRUE(find<ActionButton>(practice, QStringLiteral("journey-practice-dictation"))->isEnabled());
    EXPECT_TRUE(find<LinkButton>(practice, QStringLiteral("journey-practice-cancel"))->isVisible());
    EXPECT_TRUE(find<QWidget>(illustration, QStringLiteral("journey-practice-levels"))->isVisible());
    EXPECT_FALSE(find<MacSegmentedPicker>(practice, QStringLiteral("journey-practice-scene"))->isEnabled());
    record(0.5);
    shoot(QStringLiteral("practice-listening"));

    QTest::mouseClick(find<ActionButton>(practice, QStringLiteral("journey-practice-dictation")), Qt::LeftButton);
    ASSERT_TRUE(settleShort([this] { return model->dictation()->phase() == DictationPhase::delivered; }));
    EXPECT_EQ(model->dictation()->practiceText(), QStringLiteral("Hello"));
    EXPECT_EQ(practiceField()->toPlainText(), QStringLiteral("Hello"));
    EXPECT_TRUE(model->inputJourney()->practiced);
    EXPECT_EQ(find<ActionButton>(practice, QStringLiteral("journey-practice-dictation"))->text(),
              QStringLiteral("Try dictation"));
    EXPECT_TRUE(find<ActionButton>(practice, QStringLiteral("journey-practice-dictation"))->isEnabled());
    EXPECT_FALSE(find<LinkButton>(practice, QStringLiteral("journey-practice-cancel"))->isVisible());
    EXPECT_TRUE(find<SymbolLabel>(illustration, QStringLiteral("journey-practice-ready"))->isVisible());
    EXPECT_EQ(find<SymbolLabel>(illustration, QStringLiteral("journey-practice-ready"))->accessibleName(),
              QStringLiteral("Your words, ready to use"));
    EXPECT_TRUE(continueButton()->isEnabled());
    EXPECT_FALSE(tryLaterButton()->isVisible());
    shoot(QStringLiteral("practice-delivered"));

    // The next one follows directly, without a separator.
    practise(QStringLiteral("World"));
    EXPECT_EQ(practiceField()->toPlainText(), QStringLiteral("HelloWorld"));
    EXPECT_EQ(model->dictation()->practiceText(), QStringLiteral("HelloWorld"));
}

// While processing the dictation button is off and the spinner shows; Cancel resets the dictation.
TEST_F(JourneyLastStepsTest, ProcessingShowsTheSpinnerAndCancelResets)
{
    open(Step::practice, true, false);
    service.on("POST", QStringLiteral("/v1/input"), FakeService::Reply::withEnding(FakeService::Reply::Ending::Hang));
    JourneyPracticeStep* practice = practiceStep();
    QTest::mouseClick(find<ActionButton>(practice, QStringLiteral("journey-practice-dictation")), Qt::LeftButton);
    ASSERT_TRUE(settleShort([this] { return model->dictation()->phase() == DictationPhase::listening; }));
    record(0.5);
    QTest::mouseClick(find<ActionButton>(practice, QStringLiteral("journey-practice-dictation")), Qt::LeftButton);
    ASSERT_TRUE(serveUntil([this] { return model->dictation()->phase() == DictationPhase::processing; }));
    EXPECT_FALSE(find<ActionButton>(practice, QStringLiteral("journey-practice-dictation"))->isEnabled());
    EXPECT_EQ(find<ActionButton>(practice, QStringLiteral("journey-practice-dictation"))->text(),
              QStringLiteral("Try dictation"));
    EXPECT_TRUE(find<LinkButton>(practice, QStringLiteral("journey-practice-cancel"))->isVisible());
    EXPECT_TRUE(find<ActivitySpinner>(practiceIllustration(), QStringLiteral("journey-practice-spinner"))->isVisible());
    EXPECT_FALSE(find<QWidget>(practiceIllustration(), QStringLiteral("journey-practice-levels"))->isVisible());
    QTest::mouseClick(find<LinkButton>(practice, QStringLiteral("journey-practice-cancel")), Qt::LeftButton);
    EXPECT_EQ(model->dictation()->phase(), DictationPhase::idle);
    EXPECT_FALSE(find<LinkButton>(practice, QStringLiteral("journey-practice-cancel"))->isVisible());
    EXPECT_FALSE(model->inputJourney()->practiced);
}

// The shortcut held on the practice step dictates into the area, and Continue comes on.
TEST_F(JourneyLastStepsTest, TheShortcutDictatesOnThePracticeStep)
{
    open(Step::practice, true, false);
    EXPECT_FALSE(continueButton()->isEnabled());
    answerWith(QStringLiteral("By shortcut."));
    keys->press(Key::leftControl);
    keys->press(Key::leftAlt);
    ASSERT_TRUE(settleShort([this] { return model->dictation()->phase() == DictationPhase::listening; }));
    record(0.5);
    keys->release(Key::leftAlt);
    keys->release(Key::leftControl);
    ASSERT_TRUE(settleShort([this] { return model->dictation()->phase() == DictationPhase::delivered; }));
    EXPECT_EQ(practiceField()->toPlainText(), QStringLiteral("By shortcut."));
    EXPECT_TRUE(model->inputJourney()->practiced);
    EXPECT_TRUE(continueButton()->isEnabled());
    EXPECT_EQ(model->productivity().sessions, 1) << "a practice dictation counts";
}

// The area is bound to the practice text without echo: typing reaches the model, a space hides the
// placeholder, Return makes a line break, and text that arrives is appended at the end without
// moving the user's cursor.
TEST_F(JourneyLastStepsTest, ThePracticeAreaFollowsThePracticeText)
{
    open(Step::practice, true, false);
    PlainTextField* field = practiceField();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_EQ(model->dictation()->practiceText(), QStringLiteral(" "));
    EXPECT_FALSE(field->document()->isEmpty());
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(field->document()->isEmpty());

    QTest::keyClicks(field, QStringLiteral("Dear"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(model->dictation()->practiceText(), QStringLiteral("Dear\n"));
    EXPECT_EQ(step(), Step::practice) << "Return stays in the area";

    QTextCursor cursor = field->textCursor();
    cursor.setPosition(3);
    field->setTextCursor(cursor);
    model->dictation()->setPracticeText(model->dictation()->practiceText() + QStringLiteral("Team"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Dear\nTeam"));
    EXPECT_EQ(field->textCursor().position(), 3);

    // A text that does not continue the field's replaces it.
    model->dictation()->setPracticeText(QStringLiteral("Hi"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Hi"));
    model->dictation()->setPracticeText(QString());
    EXPECT_TRUE(field->document()->isEmpty());
}

// The style editor of the practice step saves through the model, and the saved text comes back as
// its value; while a dictation runs it is off.
TEST_F(JourneyLastStepsTest, TheStyleEditorSavesThroughTheModel)
{
    open(Step::practice, true, false);
    InputPromptEditor* editor = find<InputPromptEditor>(practiceStep(), QStringLiteral("inputPromptEditor"));
    auto* field = find<PlainTextField>(editor, QStringLiteral("input.style.instructions"));
    auto* save = find<ActionButton>(editor, QStringLiteral("input.style.save"));
    EXPECT_EQ(field->toPlainText(), model->preferences()->cache().preferences.preferences.customPrompt);
    EXPECT_FALSE(save->isEnabled());
    field->setPlainText(QStringLiteral("Short and warm."));
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(settleShort([this] {
        return model->preferences()->cache().preferences.preferences.customPrompt == QStringLiteral("Short and warm.");
    }));
    // The editor holds the saved text as its own: Save is off again.
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Short and warm."));
    EXPECT_FALSE(save->isEnabled());
}

// The completion summary: the output language ("Original language" by default) and the shortcut;
// the ready artwork, the slogan and the productivity card, stacked.
TEST_F(JourneyLastStepsTest, TheCompletionSummarises)
{
    open(Step::complete, true, true);
    JourneyCompleteStep* complete = completeStep();
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(find<SymbolLabel>(complete, QStringLiteral("journey-complete-language"))->accessibleName(),
              QStringLiteral("Original language"));
    EXPECT_EQ(find<SymbolLabel>(complete, QStringLiteral("journey-complete-language"))->symbol(),
              QStringLiteral("globe"));
    EXPECT_EQ(find<SymbolLabel>(complete, QStringLiteral("journey-complete-shortcut"))->accessibleName(),
              QStringLiteral("Ctrl+Alt"));
    EXPECT_EQ(find<SymbolLabel>(complete, QStringLiteral("journey-complete-shortcut"))->symbol(),
              QStringLiteral("keyboard"));
    EXPECT_EQ(find<KitLabel>(complete, QStringLiteral("journey-complete-reopen"))->text(),
              QStringLiteral("You can reopen this guide from Keyboard translation or Settings."));
    JourneyCompleteIllustration* illustration = completeIllustration();
    ASSERT_NE(illustration, nullptr);
    EXPECT_EQ(find<ReadyToExploreArtwork>(illustration, QStringLiteral("journey-ready-artwork"))->height(),
              ReadyToExploreArtwork::compactHeight);
    EXPECT_EQ(find<KitLabel>(illustration, QStringLiteral("journey-complete-slogan"))->text(),
              QStringLiteral("Less typing. More you."));
    EXPECT_TRUE(cardStacked(illustration));
    EXPECT_TRUE(find<KitLabel>(find<InputProductivityView>(illustration, QStringLiteral("inputProductivity")),
                               QStringLiteral("productivity-empty"))
                    ->isVisible())
        << "no dictation counted yet";
    pass(3s);
    shoot(QStringLiteral("complete-empty"));

    // The first synchronisation runs on the service's own time: a late reply of it would put the
    // service's older preferences back over the choice.
    ASSERT_TRUE(settleWithin([this] { return !model->preferences()->syncBusy(); }));
    awaitTask(model->preferences()->setOutputLanguage(QStringLiteral("de")));
    model->dictation()->setShortcutChoice(ShortcutChoice::fn);
    settleNow();
    EXPECT_EQ(find<SymbolLabel>(complete, QStringLiteral("journey-complete-language"))->accessibleName(),
              InputLanguages::displayName(QStringLiteral("de")));
    EXPECT_EQ(find<SymbolLabel>(complete, QStringLiteral("journey-complete-shortcut"))->accessibleName(),
              QStringLiteral("Fn"));
}

// A practice dictation is already counted when the completion shows.
TEST_F(JourneyLastStepsTest, TheCompletionCountsThePractice)
{
    open(Step::practice, true, false);
    practise(QStringLiteral("One two three four five six seven eight nine ten eleven twelve"));
    pressContinue();
    ASSERT_EQ(step(), Step::complete);
    InputProductivityView* card =
        find<InputProductivityView>(completeIllustration(), QStringLiteral("inputProductivity"));
    EXPECT_FALSE(find<KitLabel>(card, QStringLiteral("productivity-empty"))->isVisible());
    EXPECT_EQ(find<KitLabel>(card, QStringLiteral("productivity-words-value"))->text(), QStringLiteral("12"));
    pass(3s);
    shoot(QStringLiteral("complete-counted"));
}

// "Try later" reaches the completion with the practice not done.
TEST_F(JourneyLastStepsTest, TryLaterReachesTheCompletionUnpractised)
{
    open(Step::practice, true, false);
    QTest::mouseClick(tryLaterButton(), Qt::LeftButton);
    EXPECT_EQ(step(), Step::complete);
    EXPECT_FALSE(model->inputJourney()->practiced);
    ASSERT_NE(completeStep(), nullptr);
}

// The completion step reached after one counted practice dictation, or straight away with no
// dictation counted (the card's empty sentence), at the window size `window`.
struct CompletionFitCase
{
    QSize window;
    bool counted;
    // Whether the illustration has to tighten; unset where the fonts decide it within a few pixels.
    std::optional<bool> tight;
};

void PrintTo(const CompletionFitCase& c, std::ostream* out)
{
    *out << c.window.width() << "x" << c.window.height() << (c.counted ? " counted" : " empty");
}

class CompletionFitTest : public JourneyLastStepsTest, public ::testing::WithParamInterface<CompletionFitCase>
{
public:
    void openCompletion(const CompletionFitCase& c)
    {
        if (c.counted) {
            open(Step::practice, true, false);
            practise(QStringLiteral("One two three four five six seven eight nine ten eleven twelve"));
            pressContinue();
            ASSERT_EQ(step(), Step::complete);
        } else {
            open(Step::complete, true, true);
        }
        resizeTo(c.window);
        pass(3s);
    }

    // Qt lays nested widgets out one level per pass of the event loop, and a new form changes the
    // sizes a few levels down: enough passes for the middle area to settle, with no time passing.
    void resizeTo(QSize size)
    {
        view->resize(size);
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
        }
    }

    QRect inGuide(const QWidget* widget) const { return {widget->mapTo(view.get(), QPoint(0, 0)), widget->size()}; }
};

// At the main window's default size and at its smallest (850 x 640) the heading and every part of the
// completion step lie inside the middle area, none over another: where the full form is too tall,
// the illustration takes its compact spacing and the card stands side by side. Where there is room,
// the step keeps the full form.
TEST_P(CompletionFitTest, EveryPartLiesInsideTheMiddleArea)
{
    const CompletionFitCase& c = GetParam();
    openCompletion(c);
    if (HasFatalFailure()) {
        return;
    }
    JourneyCompleteStep* complete = completeStep();
    JourneyCompleteIllustration* illustration = completeIllustration();
    ASSERT_NE(complete, nullptr);
    ASSERT_NE(illustration, nullptr);
    InputProductivityView* card = find<InputProductivityView>(illustration, QStringLiteral("inputProductivity"));
    const QRect middle = inGuide(stage());

    struct Part
    {
        const char* name;
        QWidget* widget;
    };
    std::vector<Part> parts = {
        {"title", heading()->titleLabel()},
        {"detail", heading()->detailLabel()},
        {"language", find<SymbolLabel>(complete, QStringLiteral("journey-complete-language"))},
        {"shortcut", find<SymbolLabel>(complete, QStringLiteral("journey-complete-shortcut"))},
        {"reopen", find<KitLabel>(complete, QStringLiteral("journey-complete-reopen"))},
        {"artwork", find<ReadyToExploreArtwork>(illustration, QStringLiteral("journey-ready-artwork"))},
        {"slogan", find<KitLabel>(illustration, QStringLiteral("journey-complete-slogan"))},
        {"card", card}};
    if (c.counted) {
        parts.push_back({"words", find<QWidget>(card, QStringLiteral("productivity-words"))});
        parts.push_back({"minutes", find<QWidget>(card, QStringLiteral("productivity-minutes"))});
    } else {
        parts.push_back({"empty", find<KitLabel>(card, QStringLiteral("productivity-empty"))});
    }
    for (const Part& part : parts) {
        ASSERT_NE(part.widget, nullptr) << part.name;
        EXPECT_TRUE(part.widget->isVisible()) << part.name;
        const QRect shown = inGuide(part.widget);
        EXPECT_TRUE(middle.contains(shown)) << part.name << " at " << shown.y() << "-" << shown.bottom()
                                            << " lies outside the middle area " << middle.y() << "-" << middle.bottom();
    }
    // The illustration's parts stand one under the other inside their column.
    const QRect column = inGuide(illustrationColumn());
    EXPECT_TRUE(column.contains(inGuide(card))) << "the card stays in its column";
    EXPECT_LE(inGuide(find<ReadyToExploreArtwork>(illustration, QStringLiteral("journey-ready-artwork"))).bottom(),
              inGuide(find<KitLabel>(illustration, QStringLiteral("journey-complete-slogan"))).top());
    EXPECT_LE(inGuide(find<KitLabel>(illustration, QStringLiteral("journey-complete-slogan"))).bottom(),
              inGuide(card).top());
    EXPECT_LE(inGuide(heading()).bottom(), inGuide(stepRow()).top());
    if (c.counted) {
        EXPECT_FALSE(inGuide(find<QWidget>(card, QStringLiteral("productivity-words")))
                         .intersects(inGuide(find<QWidget>(card, QStringLiteral("productivity-minutes")))));
    }

    // Tightened, the card stands side by side.
    const bool tight = !cardStacked(illustration);
    if (c.tight) {
        EXPECT_EQ(tight, *c.tight);
    }
    const bool compact = stage()->height() < 580 || tight;
    EXPECT_EQ(illustration->layout()->spacing(), compact ? 12 : 30);
    EXPECT_EQ(illustrationColumn()->layout()->contentsMargins(),
              compact ? QMargins(8, 8, 8, 8) : QMargins(32, 32, 32, 32));
    shoot(QStringLiteral("complete-fit-%1x%2-%3")
              .arg(c.window.width())
              .arg(c.window.height())
              .arg(c.counted ? QStringLiteral("counted") : QStringLiteral("empty")));
}

INSTANTIATE_TEST_SUITE_P(Windows, CompletionFitTest,
                         ::testing::Values(CompletionFitCase{QSize(1000, 730), true, true},
                                           CompletionFitCase{QSize(1000, 730), false, std::nullopt},
                                           CompletionFitCase{QSize(850, 640), true, true},
                                           CompletionFitCase{QSize(850, 640), false, std::nullopt},
                                           CompletionFitCase{QSize(1000, 900), true, false},
                                           CompletionFitCase{QSize(1000, 900), false, false}));

// The form follows the window both ways: a taller window gives the full form back, a shorter one
// tightens it again, and the card keeps its figures throughout.
TEST_F(CompletionFitTest, FollowsTheWindowBothWays)
{
    openCompletion(CompletionFitCase{QSize(1000, 730), true, true});
    if (HasFatalFailure()) {
        return;
    }
    JourneyCompleteIllustration* illustration = completeIllustration();
    ASSERT_NE(illustration, nullptr);
    EXPECT_FALSE(cardStacked(illustration));

    resizeTo(QSize(1000, 1000));
    EXPECT_TRUE(cardStacked(illustration));
    EXPECT_EQ(illustration->layout()->spacing(), 30);
    EXPECT_EQ(illustrationColumn()->layout()->contentsMargins(), QMargins(32, 32, 32, 32));

    resizeTo(QSize(1000, 730));
    EXPECT_FALSE(cardStacked(illustration));
    EXPECT_EQ(illustration->layout()->spacing(), 12);
    EXPECT_EQ(illustration, completeIllustration()) << "the artwork keeps its sequence";
    EXPECT_EQ(find<KitLabel>(find<InputProductivityView>(illustration, QStringLiteral("inputProductivity")),
                             QStringLiteral("productivity-words-value"))
                  ->text(),
              QStringLiteral("12"));
    EXPECT_LE(stage()->contentHeight(), stage()->height());
}

} // namespace
