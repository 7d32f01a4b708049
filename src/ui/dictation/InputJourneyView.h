#pragma once

#include "core/Clock.h"
#include "dictation/InputJourney.h"
#include "ui/kit/Animation.h"

#include <QMargins>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppModel;
class BridgeWelcomeArtwork;
class FeatureControl;
class InputIssueBanner;
class JourneyCompleteIllustration;
class JourneyCompleteStep;
class JourneyHeading;
class JourneyLanguageIllustration;
class JourneyLanguageStep;
class JourneyPermissionsStep;
class JourneyPracticeIllustration;
class JourneyPracticeStep;
class JourneyProgress;
class JourneyShortcutIllustration;
class JourneyShortcutStep;
class JourneyStage;
class KitLabel;
class LinkButton;
class OnboardingPrimaryButton;
class PermissionWalkthrough;
class QGraphicsOpacityEffect;
class QVBoxLayout;

// The first-run guide to voice input, over the journey the central model publishes: an overview,
// the two permissions, the output language, the shortcut, a practice dictation and a completion
// page. The frame that all steps share is here: the top bar (Back and the progress dots), the middle
// area (the welcome artwork on the overview, the heading, the step's content and illustration
// columns, the issue banner and the model's message) and the bottom bar (Continue, and "Try later"
// while practising). The model holds the journey; the guide keeps only what it shows (the help
// popover, the practice scene).
//
// While the guide is on screen the model's permission watch runs; its rules (Continue, Back, "Try
// later", a lost readiness) are the model's journeys'. Below 580 px of middle height it is compact.
// The completion step, the tallest, also takes its compact illustration with the productivity card
// side by side whenever its full form would be taller than the middle area. Step changes fade in
// over 0.2 s (at once under reduce motion). Return clicks Continue when it is enabled, unless a text
// field that takes Return has the focus. Nothing acts while a dictation runs.
class InputJourneyView : public QWidget
{
    Q_OBJECT
public:
    explicit InputJourneyView(AppModel* model, QWidget* parent = nullptr);
    ~InputJourneyView() override;

    static constexpr int stepCount = 6;
    static constexpr int compactBelow = 580;
    static constexpr Clock::Duration stepFadeDuration = std::chrono::milliseconds(200);
    static constexpr int barInset = 28;
    static constexpr int maximumMiddleWidth = 960;
    static constexpr int maximumHeadingWidth = 700;
    static constexpr int maximumBottomWidth = 440;
    static constexpr int rowSpacing = 30;
    static constexpr int contentWidth = 300;
    static constexpr int illustrationWidth(bool compact) { return compact ? 360 : 400; }
    static constexpr int middleSpacing(bool compact) { return compact ? 12 : 20; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The margins around a step's illustration.
    static QMargins illustrationMargins(InputJourney::Step step, bool compact);
    // The title and detail of a step; without a journey, the overview's.
    static QString stepTitle(std::optional<InputJourney::Step> step);
    static QString stepDetail(std::optional<InputJourney::Step> step);

    // The step shown: the journey's, the overview without one.
    InputJourney::Step step() const;
    // The position of the journey's step; 0 without one.
    int stepIndex() const;
    // A dictation is being prepared, recorded or processed.
    bool isBusy() const;
    bool canContinue() const;
    // The heading's title as shown: a compact step's title on one line.
    QString shownTitle() const;
    // The practice scene: an e-mail, or a chat message. It lasts as long as the guide.
    void setEmailScene(bool email);
    // How far the last step change has faded in, 0 to 1.
    double stepFade() const;

    // The actions of Continue, Back and "Try later", each doing nothing where its control is off.
    void continueGuide();
    void goBack();
    void tryLater();
    void toggleHelp();

    void journeyChanged();
    void heightMeasured(int height);
    void showStep(bool animated);
    void buildRow();
    void buildIllustration();
    // Fits the illustration to a change of `compact`.
    void refitIllustration();
    // Tightens the completion illustration when its full form would not fit the middle area, and
    // loosens it again once it would.
    void fitCompletion();
    void applyCompletionForm();
    void refreshControls();
    void refreshMessage();
    void refreshWalkthrough();
    void setShowHelp(bool show);
    void stepFadeFrame();

    QPointer<AppModel> m_model;
    bool m_compact = false;
    bool m_completionTight = false;
    bool m_showHelp = false;
    bool m_emailScene = false;
    // The step the middle area was built for.
    std::optional<InputJourney::Step> m_builtStep;
    // The model's permission watch is on for this guide.
    bool m_watching = false;
    Animation m_fade{1.0};
    QMetaObject::Connection m_fadeFrames;

    FeatureControl* m_back = nullptr;
    JourneyProgress* m_progress = nullptr;
    JourneyStage* m_stage = nullptr;
    QWidget* m_middleContent = nullptr;
    QVBoxLayout* m_middle = nullptr;
    QGraphicsOpacityEffect* m_fadeEffect = nullptr;
    QPointer<BridgeWelcomeArtwork> m_artwork;
    JourneyHeading* m_heading = nullptr;
    QWidget* m_headingHolder = nullptr;
    QPointer<QWidget> m_row;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_illustration;
    QPointer<JourneyPermissionsStep> m_permissions;
    QPointer<PermissionWalkthrough> m_walkthrough;
    QPointer<JourneyLanguageStep> m_language;
    QPointer<JourneyLanguageIllustration> m_languageIllustration;
    QPointer<JourneyShortcutStep> m_shortcut;
    QPointer<JourneyShortcutIllustration> m_shortcutIllustration;
    QPointer<JourneyPracticeStep> m_practice;
    QPointer<JourneyPracticeIllustration> m_practiceIllustration;
    QPointer<JourneyCompleteStep> m_complete;
    QPointer<JourneyCompleteIllustration> m_completeIllustration;
    InputIssueBanner* m_banner = nullptr;
    KitLabel* m_message = nullptr;
    OnboardingPrimaryButton* m_continue = nullptr;
    LinkButton* m_tryLater = nullptr;
};
