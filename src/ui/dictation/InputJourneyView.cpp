/*
 * Shows the guide's current step and follows the model's journey. The constructor builds the
 * lasting frame of top bar, stage and bottom buttons; showStep() replaces the artwork or the
 * two-column row inside the stage, and refreshControls() rewrites the parts that stay. Back,
 * Continue and "Try later" only ask the model to move, and the view changes when
 * inputJourneyChanged reaches journeyChanged(). The stage's height selects the normal or compact
 * sizes, and fitCompletion() may tighten the last step further. While the guide is shown it keeps
 * the model's permission watch on.
 */
#include "ui/dictation/InputJourneyView.h"

#include "core/CancellationError.h"
#include "dictation/AppModel.h"
#include "ui/dictation/InputIssueBanner.h"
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
#include "ui/dictation/LinkButton.h"
#include "ui/kit/FeatureControl.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Symbols.h"
#include "ui/onboarding/BridgeWelcomeArtwork.h"
#include "ui/onboarding/JourneyHeading.h"
#include "ui/onboarding/JourneyProgress.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/OnboardingPrimaryButton.h"
#include "ui/onboarding/PermissionWalkthrough.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <stdexcept>

using Step = InputJourney::Step;

namespace {

// `child` as wide as it may be up to `maximumWidth`, in the middle of the width it is given.
QWidget* centredAtMost(QWidget* child, int maximumWidth, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    child->setParent(holder);
    child->setMaximumWidth(maximumWidth);
    // The horizontal policy is forced to Expanding, so that a child that would rather keep its own
    // size still grows to the maximum.
    QSizePolicy policy = child->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    child->setSizePolicy(policy);
    // The child takes the width first; what is left past its maximum goes to both sides alike.
    row->addStretch(0);
    // With a maximum of 500 in a holder of 800 px, the child gets 500 and each side 150; in a
    // holder of 400 px the child fills it all.
    row->addWidget(child, 1);
    row->addStretch(0);
    return holder;
}

// The title and detail of each step, in the steps' order.
struct StepText
{
    // The texts are only marked for translation here and are translated when looked up. The line
    // break in a title is what shownTitle() turns into a space in the compact form.
    const char* title;
    const char* detail;
};
constexpr StepText stepTexts[] = {
    {QT_TRANSLATE_NOOP("InputJourneyView", "Talk naturally.\nLet your keyboard keep up."),
     QT_TRANSLATE_NOOP("InputJourneyView",
                       "Write messages, emails and ideas in your own words — without switching apps.")},
    {QT_TRANSLATE_NOOP("InputJourneyView", "A little setup.\nA lot less typing."),
     QT_TRANSLATE_NOOP("InputJourneyView",
                       "Two permissions let Quibrel hear you and put your words in the right place.")},
    {QT_TRANSLATE_NOOP("InputJourneyView", "Your voice.\nYour language."),
     QT_TRANSLATE_NOOP("InputJourneyView", "Keep the language you speak, or translate your voice as you write.")},
    {QT_TRANSLATE_NOOP("InputJourneyView", "One shortcut.\nAnywhere you type."),
     QT_TRANSLATE_NOOP("InputJourneyView", "Hold to speak. Double-tap for hands-free input. Press Esc to cancel.")},
    {QT_TRANSLATE_NOOP("InputJourneyView", "Say it.\nSee it written."),
     QT_TRANSLATE_NOOP("InputJourneyView",
                       "Try a message or an email. Nothing is sent; your words stay in this practice area.")},
    {QT_TRANSLATE_NOOP("InputJourneyView", "Ready for\nyour next thought."),
     QT_TRANSLATE_NOOP("InputJourneyView", "Click a text field in any app, then use your shortcut. Change the output "
                                           "language whenever you like.")},
};
// A step added without its text stops the build instead of reading past the table. The order is
// not checked: a step's enum value is its index here, so the entries have to follow the enum.
static_assert(std::size(stepTexts) == InputJourney::allSteps.size());

} // namespace

InputJourneyView::InputJourneyView(AppModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("inputJourney"));
    // It takes the focus (so that Return reaches Continue) and so has a name to be read by.
    setAccessibleName(tr("Voice input guide"));
    // A click on the guide's background brings the keyboard (and so Return) back to it.
    setFocusPolicy(Qt::ClickFocus);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(barInset, 8, barInset, 8);
    top->setSpacing(0);
    m_back = new FeatureControl(tr("Back"), "chevron.backward"_symbol, FeatureControl::Kind::action, this);
    m_back->setObjectName(QStringLiteral("journey-back"));
    m_progress = new JourneyProgress(0, stepCount, this);
    m_progress->setObjectName(QStringLiteral("journey-progress"));
    // Balances the Back tile, so that the dots sit in the middle.
    auto* balance = new QWidget(this);
    balance->setMinimumSize(FeatureControl::edge, FeatureControl::edge);
    top->addWidget(m_back, 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(m_progress, 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(balance, 0, Qt::AlignVCenter);
    page->addLayout(top);

    m_middleContent = new QWidget;
    m_middleContent->setObjectName(QStringLiteral("journey-middle"));
    m_middle = new QVBoxLayout(m_middleContent);
    m_middle->setContentsMargins(30, 8, 30, 8);
    m_middle->setSpacing(middleSpacing(m_compact));
    m_heading = new JourneyHeading(QString(), QString(), false, m_middleContent);
    m_heading->setObjectName(QStringLiteral("journey-title"));
    m_headingHolder = centredAtMost(m_heading, maximumHeadingWidth, m_middleContent);
    m_banner = new InputIssueBanner(model, m_middleContent);
    m_message = new KitLabel(QString(), 13, QFont::Normal, KitLabel::Ink::secondary, m_middleContent);
    m_message->setObjectName(QStringLiteral("journey-message"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The heading, banner and message stay for the life of the guide. showStep() puts the artwork
    // above the heading, and buildRow() puts the row right below it.
    m_middle->addWidget(m_headingHolder);
    m_middle->addWidget(m_banner);
    m_middle->addWidget(m_message);
    m_fadeEffect = new QGraphicsOpacityEffect(m_middleContent);
    // The effect covers the whole middle column, so heading, step and messages fade together. It
    // stays off until a step change starts a fade.
    m_fadeEffect->setEnabled(false);
    m_middleContent->setGraphicsEffect(m_fadeEffect);
    m_stage = new JourneyStage(m_middleContent, maximumMiddleWidth, this);
    m_stage->setObjectName(QStringLiteral("journey-stage"));
    page->addWidget(m_stage, 1);

    // The button's shadow reaches past its shape into the bar's margins, as a shadow does: the margins
    // are measured from the shape.
    const QMargins shadow = OnboardingPrimaryButton::shadowMargins();
    auto* bottom = new QVBoxLayout;
    // If the shadow reached 10 px to the left, the layout margin would be barInset - 10 and the
    // button's shape would still stand barInset from the edge.
    bottom->setContentsMargins(barInset - shadow.left(), 12 - shadow.top(), barInset - shadow.right(),
                               26 - shadow.bottom());
    auto* bottomColumn = new QWidget(this);
    auto* buttons = new QVBoxLayout(bottomColumn);
    buttons->setContentsMargins(0, 0, 0, 0);
    // The shadow below the button is deeper than the 12 px between the two.
    buttons->setSpacing(0);
    m_continue = new OnboardingPrimaryButton(tr("Continue"), bottomColumn);
    m_continue->setObjectName(QStringLiteral("journey-continue"));
    m_tryLater = new LinkButton(tr("Try later"), 13, bottomColumn);
    m_tryLater->setObjectName(QStringLiteral("journey-try-later"));
    m_tryLater->setInk(KitLabel::Ink::secondary);
    buttons->addWidget(m_continue);
    buttons->addWidget(m_tryLater, 0, Qt::AlignHCenter);
    // The shadow's width is added to the maximum, so that the button's shape itself can reach
    // maximumBottomWidth.
    bottom->addWidget(centredAtMost(bottomColumn, maximumBottomWidth + shadow.left() + shadow.right(), this));
    page->addLayout(bottom);

    // Return in the guide goes to Continue, unless a multi-line text field that has the focus takes it.
    m_continue->clickOnReturnWithin(this);

    connect(m_back, &QAbstractButton::clicked, this, &InputJourneyView::goBack);
    connect(m_continue, &QAbstractButton::clicked, this, &InputJourneyView::continueGuide);
    connect(m_tryLater, &QAbstractButton::clicked, this, &InputJourneyView::tryLater);
    // The stage's height chooses between normal and compact sizes; its placing signal gives the
    // last step the chance to change its form before the content is placed.
    connect(m_stage, &JourneyStage::heightChanged, this, &InputJourneyView::heightMeasured);
    connect(m_stage, &JourneyStage::placing, this, &InputJourneyView::fitCompletion);
    // refreshControls() asks for the step, the phase and the permission to continue afresh each
    // time, so the signals that can change one of them lead to it. The walkthrough and the message
    // have their own narrower slots.
    if (m_model) {
        connect(m_model, &AppModel::inputJourneyChanged, this, &InputJourneyView::journeyChanged);
        connect(m_model->dictation(), &DictationSession::phaseChanged, this, &InputJourneyView::refreshControls);
        connect(m_model, &AppModel::inputPermissionsReadyChanged, this, &InputJourneyView::refreshControls);
        connect(m_model->journeys(), &AppJourneys::inputJourneyCanContinueChanged, this,
                &InputJourneyView::refreshControls);
        connect(m_model, &AppModel::permissionsChanged, this, &InputJourneyView::refreshWalkthrough);
        connect(m_model, &AppModel::messageChanged, this, &InputJourneyView::refreshMessage);
    }
    KitPainting::followEnvironment(this);
    // The signals report only later changes, so the present state is read here once. The first
    // step appears without a fade.
    showStep(false);
    refreshControls();
    refreshMessage();
}

InputJourneyView::~InputJourneyView()
{
    // When a visible guide is destroyed, hideEvent() of this class is no longer reached from the
    // base destructor, so the watch has to end here. After an ordinary hide m_watching is already
    // false and nothing is sent twice.
    if (m_watching && m_model) {
        m_model->journeys()->setPermissionWatch(false);
    }
}

void InputJourneyView::setEmailScene(bool email)
{
    // The choice is kept in the guide rather than in the step's widgets, which go with each step:
    // on a return to the practice step, both columns are built from this value.
    m_emailScene = email;
    if (m_practiceIllustration) {
        m_practiceIllustration->setEmailScene(email);
    }
}

QMargins InputJourneyView::illustrationMargins(Step step, bool compact)
{
    // The margins depend on the arguments alone, not on m_compact, so fitCompletion() can ask for
    // a form that is not on screen. On the last step the full form spends 2 × 32 = 64 px of height
    // on margins, the compact one 2 × 8 = 16.
    const auto all = [](int margin) { return QMargins(margin, margin, margin, margin); };
    switch (step) {
    case Step::overview:
        return {};
    case Step::permissions:
        return {8, 0, 8, 0};
    case Step::language:
        return all(compact ? 16 : 44);
    case Step::shortcut:
        return all(compact ? 16 : 32);
    case Step::practice:
        // The practice scene's card fills its column and keeps its margins inside.
        return {};
    case Step::complete:
        return all(compact ? 8 : 32);
    }
    return {};
}

QString InputJourneyView::stepTitle(std::optional<Step> step)
{
    // No step reads as the overview. The enum value is the index, and tr() uses the same context
    // the table's texts were marked with.
    return tr(stepTexts[int(step.value_or(Step::overview))].title);
}

QString InputJourneyView::stepDetail(std::optional<Step> step)
{
    return tr(stepTexts[int(step.value_or(Step::overview))].detail);
}

Step InputJourneyView::step() const
{
    // A missing model or journey also reads as the overview. Callers that must tell the two apart
    // test inputJourney() as well, as shownTitle() and refreshControls() do.
    return m_model && m_model->inputJourney() ? m_model->inputJourney()->step : Step::overview;
}

int InputJourneyView::stepIndex() const
{
    return m_model && m_model->inputJourney() ? int(m_model->inputJourney()->step) : 0;
}

bool InputJourneyView::isBusy() const
{
    // The leading :: reaches the free function that takes a phase; without it the member of the
    // same name would hide it.
    return m_model && ::isBusy(m_model->dictation()->phase());
}

bool InputJourneyView::canContinue() const
{
    return m_model && m_model->journeys()->inputJourneyCanContinue();
}

double InputJourneyView::stepFade() const
{
    // The value is worked out for the present moment, so two calls during a fade can differ;
    // stepFadeFrame() reads it once and uses that.
    return m_fade.value(KitEnvironment::current().now());
}

QString InputJourneyView::shownTitle() const
{
    const bool journey = m_model && m_model->inputJourney();
    QString title = stepTitle(journey ? std::optional(step()) : std::nullopt);
    // In the compact form "Your voice.\nYour language." becomes "Your voice. Your language.",
    // which saves a line of height. The replacement works on the translated title, and the
    // overview keeps its line breaks at any height.
    if (m_compact && journey && step() != Step::overview) {
        title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return title;
}

void InputJourneyView::continueGuide()
{
    // One call serves every step, including the last, where the button reads "Start writing"; what
    // comes next is left to the model.
    if (m_model) {
        m_model->journeys()->advanceInputJourney();
    }
}

void InputJourneyView::goBack()
{
    if (m_model) {
        m_model->journeys()->stepBackInputJourney();
    }
}

void InputJourneyView::tryLater()
{
    if (m_model) {
        m_model->journeys()->skipToInputJourneyEnd();
    }
}

void InputJourneyView::toggleHelp()
{
    setShowHelp(!m_showHelp);
}

void InputJourneyView::setShowHelp(bool show)
{
    // The guide holds the flag and the permissions step shows it: the step's helpToggled signal
    // comes here through toggleHelp(), and the new state goes back to the step.
    m_showHelp = show;
    if (m_permissions) {
        m_permissions->setHelpShown(show);
    }
}

void InputJourneyView::journeyChanged()
{
    // The journey can also change within a step, as when the practice is marked as done. Building
    // the step again then would throw away its widgets and what the user has entered in them.
    if (m_builtStep != step()) {
        showStep(true);
    }
    refreshControls();
}

void InputJourneyView::heightMeasured(int height)
{
    const bool compact = height < compactBelow;
    // Only crossing the limit does any work; a height equal to compactBelow still counts as
    // normal. Without this return, each resize would rebuild illustrations and restart what they
    // play.
    if (compact == m_compact) {
        return;
    }
    m_compact = compact;
    m_middle->setSpacing(middleSpacing(compact));
    // The overview has no row and so nothing to refit.
    if (m_row) {
        refitIllustration();
    }
    // The title's line breaks depend on m_compact, so the heading has to be checked again.
    refreshControls();
}

void InputJourneyView::showStep(bool animated)
{
    const Step current = step();
    // The step is noted before its widgets are made; journeyChanged() compares against it to tell
    // a new step from a change within the same one.
    m_builtStep = current;

    if (current == Step::overview) {
        // A new artwork each time the overview is entered, so that it plays its arrival again.
        if (!m_artwork) {
            m_artwork = new BridgeWelcomeArtwork(true, m_middleContent);
            m_artwork->setObjectName(QStringLiteral("journey-artwork"));
            m_middle->insertWidget(0, m_artwork, 0, Qt::AlignHCenter);
        }
    } else if (m_artwork) {
        // deleteLater() leaves the artwork alive until control returns to the event loop, so it is
        // taken out of the layout and hidden at once.
        m_middle->removeWidget(m_artwork);
        m_artwork->hide();
        m_artwork->deleteLater();
        m_artwork = nullptr;
    }

    // The old step's widgets may be running the change (a click inside them): they go once it ends.
    if (m_row) {
        m_middle->removeWidget(m_row);
        m_row->hide();
        m_row->deleteLater();
        m_row = nullptr;
    }
    if (current != Step::overview) {
        buildRow();
    }
    // The content is placed only when the old widgets are out of the layout and the new ones are
    // in it, so the stage measures the new step alone.
    m_stage->placeContent();

    if (!animated) {
        return;
    }
    KitEnvironment& environment = KitEnvironment::current();
    // A step change during a running fade starts again from invisible.
    m_fade.jump(0.0);
    // A running fade already has its frame connection; a second one would call the slot twice for
    // each frame.
    if (!m_fadeFrames) {
        m_fadeFrames = connect(&environment.ticker(), &FrameTicker::frame, this, &InputJourneyView::stepFadeFrame);
    }
    environment.animate(m_middleContent, m_fade, 1.0, stepFadeDuration, Easing::easeInOut);
    // The first frame is applied at once, so the new step is not painted at full opacity before
    // the ticker's first signal. If the value has already reached its target, this same call ends
    // the fade.
    stepFadeFrame();
}

void InputJourneyView::stepFadeFrame()
{
    // At 0.4 the effect is on and the column is drawn at that opacity; at the target of 1.0 the
    // effect goes off and the ticker is disconnected.
    const double shown = stepFade();
    const bool arrived = shown >= m_fade.target();
    m_fadeEffect->setOpacity(shown);
    // Drawn without the effect once it has arrived: nothing of it costs anything at rest.
    m_fadeEffect->setEnabled(!arrived);
    if (arrived && m_fadeFrames) {
        disconnect(m_fadeFrames);
        // The handle is cleared so that the next fade sees that it has to connect again.
        m_fadeFrames = {};
    }
}

void InputJourneyView::buildRow()
{
    m_row = new QWidget(m_middleContent);
    m_row->setObjectName(QStringLiteral("journey-step-row"));
    // As wide as its two columns, centred in the middle column.
    m_row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowSpacing);

    m_content = new QWidget(m_row);
    m_content->setObjectName(QStringLiteral("journey-content"));
    m_content->setFixedWidth(contentWidth);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    switch (step()) {
    case Step::permissions:
        m_permissions = new JourneyPermissionsStep(m_model, m_content);
        m_permissions->setObjectName(QStringLiteral("journey-permissions-step"));
        connect(m_permissions, &JourneyPermissionsStep::helpToggled, this, &InputJourneyView::toggleHelp);
        // The step reports that its help was dismissed, so only the flag is brought in line;
        // nothing is sent back to the step.
        connect(m_permissions, &JourneyPermissionsStep::helpDismissed, this, [this] { m_showHelp = false; });
        content->addWidget(m_permissions);
        break;
    case Step::language:
        m_language = new JourneyLanguageStep(m_model, m_content);
        m_language->setObjectName(QStringLiteral("journey-language-step"));
        content->addWidget(m_language);
        break;
    case Step::shortcut:
        m_shortcut = new JourneyShortcutStep(m_model, m_content);
        m_shortcut->setObjectName(QStringLiteral("journey-shortcut-step"));
        content->addWidget(m_shortcut);
        break;
    case Step::practice:
        m_practice = new JourneyPracticeStep(m_model, m_emailScene, m_content);
        m_practice->setObjectName(QStringLiteral("journey-practice-step"));
        connect(m_practice, &JourneyPracticeStep::emailSceneChosen, this, &InputJourneyView::setEmailScene);
        content->addWidget(m_practice);
        break;
    case Step::complete:
        m_complete = new JourneyCompleteStep(m_model, m_content);
        m_complete->setObjectName(QStringLiteral("journey-complete-step"));
        content->addWidget(m_complete);
        break;
    case Step::overview:
        break;
    }

    m_illustration = new QWidget(m_row);
    m_illustration->setObjectName(QStringLiteral("journey-illustration"));
    // The layout installs itself on the widget. buildIllustration() fetches it again through
    // layout() and relies on it being a QVBoxLayout, so it has to exist before that call.
    new QVBoxLayout(m_illustration);
    buildIllustration();

    row->addWidget(m_content, 0, Qt::AlignVCenter);
    row->addWidget(m_illustration, 0, Qt::AlignVCenter);
    // The artwork is already out of the layout here, so the heading is at index 0 and the row goes
    // in at 1, above the banner and the message.
    m_middle->insertWidget(m_middle->indexOf(m_headingHolder) + 1, m_row, 0, Qt::AlignHCenter);
}

void InputJourneyView::buildIllustration()
{
    auto* column = static_cast<QVBoxLayout*>(m_illustration->layout());
    // takeAt() hands over the layout item, and deleting an item does not delete its widget, so
    // both are deleted. This happens at once, so that a rebuilt illustration stands alone in the
    // column.
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Step current = step();
    m_illustration->setFixedWidth(illustrationWidth(m_compact));
    // The column's width is fixed and the margins come out of it: the language scene gets the
    // width less 88 px normally and less 32 px in the compact form.
    column->setContentsMargins(illustrationMargins(current, m_compact));
    column->setSpacing(0);
    switch (current) {
    case Step::permissions:
        m_walkthrough = new PermissionWalkthrough(false, false, m_compact, m_illustration);
        m_walkthrough->setObjectName(QStringLiteral("journey-walkthrough"));
        column->addWidget(m_walkthrough);
        // A permission given before this step was built sends no signal now, so the present state
        // is fetched here.
        refreshWalkthrough();
        break;
    case Step::language:
        m_languageIllustration = new JourneyLanguageIllustration(m_model, m_illustration);
        m_languageIllustration->setObjectName(QStringLiteral("journey-language-illustration"));
        column->addWidget(m_languageIllustration);
        break;
    case Step::shortcut:
        m_shortcutIllustration = new JourneyShortcutIllustration(m_model, m_illustration);
        m_shortcutIllustration->setObjectName(QStringLiteral("journey-shortcut-illustration"));
        column->addWidget(m_shortcutIllustration);
        break;
    case Step::practice:
        // The practice scene stands on a card as wide as the column, its margins inside the card.
        column->setContentsMargins(0, 0, 0, 0);
        m_practiceIllustration = new JourneyPracticeIllustration(m_model, m_compact, m_emailScene, m_illustration);
        column->addWidget(m_practiceIllustration);
        break;
    case Step::complete:
        m_completeIllustration = new JourneyCompleteIllustration(m_model, m_compact, m_illustration);
        m_completeIllustration->setObjectName(QStringLiteral("journey-complete-illustration"));
        column->addWidget(m_completeIllustration);
        // The full form first; the stage tightens it before it is placed if it does not fit.
        m_completionTight = false;
        break;
    case Step::overview:
        break;
    }
}

void InputJourneyView::refitIllustration()
{
    // The practice area keeps the user's cursor and the ready artwork its sequence: they change their
    // sizes in place. The others are made again at the new size.
    const Step current = step();
    if (current == Step::practice && m_practiceIllustration) {
        m_illustration->setFixedWidth(illustrationWidth(m_compact));
        m_practiceIllustration->setCompact(m_compact);
    } else if (current == Step::complete && m_completeIllustration) {
        m_illustration->setFixedWidth(illustrationWidth(m_compact));
        // The tight or full form chosen earlier is kept for now; fitCompletion() decides again
        // when the stage next places its content.
        applyCompletionForm();
    } else {
        buildIllustration();
    }
}

void InputJourneyView::fitCompletion()
{
    if (!m_completeIllustration || !m_row || !m_content) {
        return;
    }
    // The row is as high as the taller of its columns; everything else in the middle column keeps its
    // height whatever the illustration's form, so the full form's need follows from the present one.
    const int contentHeight = m_content->sizeHint().height();
    // Works out the row's height in either form without changing a widget. The column's width
    // depends on m_compact alone, so tightening changes only the margins, the artwork's size and
    // the way the card stands.
    const auto rowHeight = [&](bool tight) {
        const bool compact = m_compact || tight;
        const QMargins margins = illustrationMargins(Step::complete, compact);
        const int width = illustrationWidth(m_compact) - margins.left() - margins.right();
        const int illustration =
            margins.top() + margins.bottom() + m_completeIllustration->heightFor(width, compact, !tight);
        return std::max(contentHeight, illustration);
    };
    // Subtracting the present row from the measured content leaves the height of everything else.
    // With 650 px of content and a full row of 400, the others take 250, and a stage of 600 px
    // calls for the tight form. If the tight row is then 310, the content measures 560 and the
    // others are again 250, so the answer stays the same and the form does not flip back and
    // forth.
    const int others = m_stage->contentHeight() - rowHeight(m_completionTight);
    const bool tight = others + rowHeight(false) > m_stage->height();
    // The form is applied only when it changes, so repeated placing does not keep disturbing the
    // layout.
    if (tight != m_completionTight) {
        m_completionTight = tight;
        applyCompletionForm();
    }
}

void InputJourneyView::applyCompletionForm()
{
    if (!m_completeIllustration) {
        return;
    }
    // Either reason makes the artwork compact, but only a lack of room unstacks the card: a
    // compact guide with enough height keeps it stacked. The values set here have to match those
    // rowHeight() in fitCompletion() measures with, or the choice would rest on the wrong height.
    const bool compact = m_compact || m_completionTight;
    m_illustration->layout()->setContentsMargins(illustrationMargins(Step::complete, compact));
    m_completeIllustration->setCompact(compact);
    m_completeIllustration->setCardStacked(!m_completionTight);
}

void InputJourneyView::refreshWalkthrough()
{
    if (!m_walkthrough || !m_model) {
        return;
    }
    // The walkthrough restarts its loop on every change, so only real changes reach it.
    const bool accessibility = m_model->accessibilityAllowed() && m_model->shortcutAvailable();
    const bool granted = accessibility && m_model->microphoneAllowed();
    if (m_walkthrough->microphone() != accessibility) {
        m_walkthrough->setMicrophone(accessibility);
    }
    if (m_walkthrough->granted() != granted) {
        m_walkthrough->setGranted(granted);
    }
}

void InputJourneyView::refreshControls()
{
    const bool journey = m_model && m_model->inputJourney();
    const Step current = step();
    m_back->setEnabled(!isBusy());
    m_progress->setProgress(stepIndex(), stepCount);

    const QString title = shownTitle();
    // This also runs on phase and permission changes that leave the heading as it is, so the
    // heading is written only where it differs.
    if (m_heading->titleLabel()->text() != title) {
        m_heading->setTitle(title);
    }
    const QString detail = stepDetail(journey ? std::optional(current) : std::nullopt);
    // The heading may have no detail label yet, as it was built with an empty detail. The
    // comparison uses the label's accessible name, not its displayed text.
    if (!m_heading->detailLabel() || m_heading->detailLabel()->accessibleName() != detail) {
        m_heading->setDetail(detail);
    }
    // The heading's compact form depends on the step, not on the height: every step of a journey
    // but the overview has it, even in a tall window.
    const bool compactHeading = journey && current != Step::overview;
    if (m_heading->isCompact() != compactHeading) {
        m_heading->setCompact(compactHeading);
    }

    m_continue->setText(journey && current == Step::complete ? tr("Start writing") : tr("Continue"));
    m_continue->setEnabled(canContinue());
    // "Try later" is offered only until the practice has been done once. A true journey implies a
    // model, so the last test can read it directly.
    const bool practising = journey && current == Step::practice && !m_model->inputJourney()->practiced;
    m_tryLater->setVisible(practising);
    m_tryLater->setEnabled(!isBusy());
}

void InputJourneyView::refreshMessage()
{
    const std::optional<QString> message = m_model ? m_model->message() : std::nullopt;
    m_message->setText(message.value_or(QString()));
    // Visibility follows the presence of a message, not its text, so an empty message still keeps
    // its line while none takes no space.
    m_message->setVisible(message.has_value());
}

void InputJourneyView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The keyboard comes to the guide, so that Return reaches Continue.
    if (!hasFocus() && !isAncestorOf(QApplication::focusWidget())) {
        setFocus(Qt::OtherFocusReason);
    }
    // Restoring a minimised window sends another show event although the watch never ended, so the
    // flag keeps it from being started twice.
    if (!m_watching && m_model) {
        m_watching = true;
        m_model->journeys()->setPermissionWatch(true);
    }
}

void InputJourneyView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window is still the guide on screen; only a real hide ends the refresh.
    if (event->spontaneous() || !m_watching) {
        return;
    }
    // The flag goes down even without a model, so a later show can start the watch again and the
    // destructor does not end it a second time.
    m_watching = false;
    if (m_model) {
        m_model->journeys()->setPermissionWatch(false);
    }
}

void InputJourneyView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), OnboardingPalette::background(appearanceOf(this)));
}
