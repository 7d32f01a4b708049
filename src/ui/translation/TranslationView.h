#pragma once

#include "core/TranslationMode.h"
#include "translation/TranslationFeature.h"
#include "ui/kit/PopoverFrame.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

class ActionButton;
class FeatureControl;
class FeatureIcon;
class KitLabel;
class MacSegmentedPicker;
class MediaSetupView;
class MediaWorkspace;
class PopoverFrame;
class QStackedLayout;
class TranscriptPane;
class TranslationModel;
class TranslationSessionControls;

// The page of one translation feature (real-time, cross-app, local video): a start page that offers
// the feature's mode, the session workspace of a running, failed or saved session, or for media the
// media setup and the media workspace. Which one shows follows the model at every change; the page
// keeps only the live feature's chosen mode and whether its options are open. The main window makes
// a new one for every feature it shows, so that each starts afresh.
class TranslationView : public QWidget
{
    Q_OBJECT
public:
    enum class Content
    {
        start,
        session,
        mediaSetup,
        mediaWorkspace,
    };
    Q_ENUM(Content)

    TranslationView(TranslationModel* model, TranslationFeature feature, QWidget* parent = nullptr);

    // The model's mode while this feature's workspace is shown, else the offered mode.
    TranslationMode shownMode() const;
    // The model shows a workspace of one of this feature's modes.
    bool workspaceShown() const;

    // The description under a mode's start card.
    static QString description(TranslationMode mode);
    // Where each mode of the live switch is named.
    static QString liveModeLabel(TranslationMode mode);

    static constexpr int startMaximumWidth = 760;
    static constexpr int startPadding = 28;
    static constexpr int startSpacing = 24;
    static constexpr int switchMaximumWidth = 320;
    static constexpr qreal tileSize = 64;
    static constexpr qreal descriptionPixels = 19;
    static constexpr QSize startMinimum{180, 32};

private:
    // The mode Start begins: the live switch's for the live feature, else the feature's one mode.
    TranslationMode offeredMode() const;
    QWidget* buildStartPage();
    QWidget* buildSessionPage();
    void refresh();
    void refreshStart();
    void refreshSession();
    void openOptions(QWidget* tile);
    void swapLanguages();
    static QCoro::Task<void> closeWorkspace(QPointer<TranslationModel> model);

    QPointer<TranslationModel> m_model;
    TranslationFeature m_feature;
    TranslationMode m_selectedMode = TranslationMode::microphone;
    QPointer<PopoverFrame> m_options;
    QStackedLayout* m_stack = nullptr;

    // The start page.
    QWidget* m_startPage = nullptr;
    FeatureControl* m_startSettings = nullptr;
    MacSegmentedPicker* m_liveMode = nullptr;
    QWidget* m_startLanguages = nullptr;
    QWidget* m_startMessage = nullptr;
    FeatureIcon* m_tile = nullptr;
    KitLabel* m_description = nullptr;
    ActionButton* m_start = nullptr;
    ActionButton* m_return = nullptr;

    // The session workspace.
    QWidget* m_sessionPage = nullptr;
    FeatureControl* m_back = nullptr;
    KitLabel* m_title = nullptr;
    FeatureControl* m_sessionSettings = nullptr;
    QWidget* m_sessionLanguagesRow = nullptr;
    QWidget* m_sessionLanguages = nullptr;
    QWidget* m_sessionMessageRow = nullptr;
    QWidget* m_sessionMessage = nullptr;
    TranscriptPane* m_pane = nullptr;
    QWidget* m_controlsDivider = nullptr;
    QWidget* m_controlsRow = nullptr;
    TranslationSessionControls* m_controls = nullptr;

    // The media pages, made when first shown.
    MediaSetupView* m_mediaSetup = nullptr;
    MediaWorkspace* m_mediaWorkspace = nullptr;
};
