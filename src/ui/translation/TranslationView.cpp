/*
 * Shows the page that fits a translation feature and the model's state: the start page, the
 * session page, the media setup or the media workspace. The model's signals and changes of
 * appearance all lead to refresh, which works out the page from the model and the feature and
 * brings it to the front of the stack. Clicks mostly call the model and come back as signals; the
 * mode picked on the start page stays in the view until Start hands it over. Start and session
 * pages are built up front, the two media pages when first needed.
 */
#include "ui/translation/TranslationView.h"

#include "translation/TranslationModel.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/Divider.h"
#include "ui/kit/FeatureControl.h"
#include "ui/kit/FeatureIcon.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/LanguageList.h"
#include "ui/kit/MacSegmentedPicker.h"
#include "ui/kit/PageHeading.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/TranslationLanguageButton.h"
#include "ui/kit/TranslationModeLook.h"
#include "ui/translation/MediaSetupView.h"
#include "ui/translation/MediaWorkspace.h"
#include "ui/translation/TranscriptPane.h"
#include "ui/translation/TranslationOptionsPopover.h"
#include "ui/translation/TranslationSessionControls.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using State = TranslationModel::State;

constexpr qreal translationViewTitle3Pixels = 15;
constexpr qreal translationViewCalloutPixels = 12;

// From, the swap button and To, bound to the model's languages: a choice goes to the model.
class LanguageBar final : public QWidget
{
public:
    // Used on both the start and the session page. Choosing a language is handled here, but the
    // swap button is left for the owning page to connect. The lambdas hold copies of the guarded
    // pointer, so they find null once the model is gone.
    LanguageBar(QPointer<TranslationModel> model, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("translation-language-bar"));
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        // This class has no Q_OBJECT, so its own tr would look the text up under QWidget;
        // TranslationView::tr keeps the strings in the view's translation context.
        source = new TranslationLanguageButton(TranslationView::tr("From"), QString(), this);
        source->setObjectName(QStringLiteral("translation-source"));
        line->addWidget(source, 1);
        swap = new ActionButton(TranslationView::tr("Swap languages"), false, ActionButton::Role::none, this);
        swap->setObjectName(QStringLiteral("translation-swap"));
        swap->setToolTip(swap->text());
        swap->setSymbol("arrow.right"_symbol);
        line->addWidget(swap, 0, Qt::AlignVCenter);
        target = new TranslationLanguageButton(TranslationView::tr("To"), QString(), this);
        target->setObjectName(QStringLiteral("translation-target"));
        line->addWidget(target, 1);
        connect(source, &TranslationLanguageButton::selectionChanged, this, [model](const QString& code) {
            if (model) {
                model->setSource(code);
            }
        });
        connect(target, &TranslationLanguageButton::selectionChanged, this, [model](const QString& code) {
            if (model) {
                model->setTarget(code);
            }
        });
    }

    // Copies the model's languages into the bar. The name hides QWidget::show for a LanguageBar
    // pointer, so the plain call without arguments is not available through it; visibility is set
    // on the surrounding row instead.
    void show(const TranslationModel& model, TranslationMode shownMode)
    {
        source->setSelection(model.source());
        target->setSelection(model.target());
        swap->setSymbol(shownMode == TranslationMode::conversation ? "arrow.left.arrow.right"_symbol
                                                                   : "arrow.right"_symbol);
        // Locks both language buttons and the swap button together. Paused is tested beside
        // isActive, so a paused session keeps its languages too.
        setEnabled(!model.isActive() && model.state() != State::paused);
    }

    TranslationLanguageButton* source;
    ActionButton* swap;
    TranslationLanguageButton* target;
};

// The model's message after the information symbol, selectable, as plain text.
class MessageLine final : public QWidget
{
public:
    explicit MessageLine(QWidget* parent) : QWidget(parent)
    {
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        // Aligned to the top, so the symbol stays beside the first line when the message wraps.
        line->addWidget(new SymbolView("info.circle"_symbol, 13, QSize(16, 16), KitLabel::Ink::secondary, this), 0,
                        Qt::AlignTop);
        text = new KitLabel(QString(), translationViewCalloutPixels, QFont::Normal, KitLabel::Ink::secondary, this);
        text->setObjectName(QStringLiteral("translation-message"));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(text, 1);
    }

    KitLabel* text;
};

// Holds one column at most `maximum` wide, centred, the full height.
class CentredColumn final : public QWidget
{
public:
    CentredColumn(int maximum, QWidget* parent) : QWidget(parent), m_maximum(maximum) {}

    // The column must be a child of this widget, since resizeEvent places it in this widget's
    // coordinates. It gets its place at the next resize, not here.
    void setColumn(QWidget* column) { m_column = column; }
    // There is no layout to report sizes, so both hints are passed on from the column; otherwise
    // the stack would not learn how much room the page needs.
    QSize sizeHint() const override { return m_column ? m_column->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return m_column ? m_column->minimumSizeHint() : QSize(); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (m_column) {
            // With a maximum of 600, say, a page 800 wide puts the column at x = 100 with width
            // 600, and a page 500 wide gives it x = 0 and all 500.
            const int width = std::min(m_maximum, this->width());
            m_column->setGeometry((this->width() - width) / 2, 0, width, height());
        }
    }

private:
    int m_maximum;
    QWidget* m_column = nullptr;
};

// Gives a stored widget its file-local type back. The cast is unchecked, so pass only widgets
// created as a LanguageBar; null stays null, so the caller must test for it.
LanguageBar* bar(QWidget* widget)
{
    return static_cast<LanguageBar*>(widget);
}

// The same unchecked cast for the two message rows, whose text label the refresh methods fill
// directly.
MessageLine* messageLine(QWidget* widget)
{
    return static_cast<MessageLine*>(widget);
}

} // namespace

TranslationView::TranslationView(TranslationModel* model, TranslationFeature feature, QWidget* parent)
    : QWidget(parent), m_model(model), m_feature(feature)
{
    setObjectName(QStringLiteral("translation-view"));
    setAccessibleName(title(feature));
    KitPainting::followEnvironment(this);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // Both pages must exist before the first refresh, which writes to their widgets without
    // checking for them.
    m_startPage = buildStartPage();
    m_stack->addWidget(m_startPage);
    m_sessionPage = buildSessionPage();
    m_stack->addWidget(m_sessionPage);

    if (m_model) {
        // Start's answer also depends on the dictation engine, which tells the model through
        // startAllowedChanged, and on the session's state.
        for (const auto changed :
             {&TranslationModel::workspacePresentedChanged, &TranslationModel::mediaSetupPresentedChanged,
              &TranslationModel::modeChanged, &TranslationModel::viewedRecordChanged, &TranslationModel::stateChanged,
              &TranslationModel::messageChanged, &TranslationModel::sourceChanged, &TranslationModel::targetChanged,
              &TranslationModel::startAllowedChanged}) {
            connect(m_model, changed, this, &TranslationView::refresh);
        }
    }
    // The tints have a light and a dark value.
    connect(&KitEnvironment::current(), &KitEnvironment::changed, this, &TranslationView::refresh);
    // The pages are built with empty texts; this first run fills the right one and brings it to
    // the front.
    refresh();
}

// Builds the widgets once and leaves whatever depends on the mode or the session to refreshStart.
// The page only centres; the layout belongs to the column inside it.
QWidget* TranslationView::buildStartPage()
{
    auto* page = new CentredColumn(startMaximumWidth, this);
    page->setObjectName(QStringLiteral("translation-start-page"));
    auto* column = new QWidget(page);
    column->setObjectName(QStringLiteral("translation-start-column"));
    page->setColumn(column);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(startPadding, startPadding, startPadding, startPadding);
    stack->setSpacing(startSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(new PageHeading(title(m_feature), QString(), column), 0, Qt::AlignVCenter);
    header->addSpacing(12);
    header->addStretch(1);
    m_startSettings = new FeatureControl(tr("Settings"), "gear"_symbol, FeatureControl::Kind::action, column);
    m_startSettings->setObjectName(QStringLiteral("translation-page-settings"));
    connect(m_startSettings, &QAbstractButton::clicked, this, [this] { openOptions(m_startSettings); });
    header->addWidget(m_startSettings, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    // Other features offer just the first of their modes, see offeredMode, and need no picker.
    // refreshStart therefore tests m_liveMode before using it.
    if (m_feature == TranslationFeature::live) {
        QVariantList values;
        // The picker carries plain QVariant values, so modes go in as raw values and are turned
        // back into modes when a label is drawn or a choice arrives.
        for (TranslationMode mode : modes(m_feature)) {
            values.append(rawValue(mode));
        }
        m_liveMode = new MacSegmentedPicker(
            title(TranslationFeature::live), values,
            [](const QVariant& value) {
                // The values were made by rawValue above; the fallback only gives the optional
                // result a definite mode.
                return liveModeLabel(
                    translationModeFromRawValue(value.toString()).value_or(TranslationMode::microphone));
            },
            rawValue(m_selectedMode), column);
        m_liveMode->setObjectName(QStringLiteral("translation-live-mode"));
        m_liveMode->setMaximumWidth(switchMaximumWidth);
        connect(m_liveMode, &MacSegmentedPicker::selectionChanged, this, [this](const QVariant& value) {
            // A value that names no mode is ignored, and the previous choice stays.
            if (const auto mode = translationModeFromRawValue(value.toString())) {
                m_selectedMode = *mode;
                // Picking a mode does not touch the model, so no signal would bring the page up to
                // date. The model learns the mode only when Start calls begin.
                refresh();
            }
        });
        stack->addWidget(m_liveMode);
        stack->setAlignment(m_liveMode, Qt::AlignHCenter);
    }

    // The local video feature has no language bar on this page, which is why refreshStart checks
    // m_startLanguages.
    if (m_feature != TranslationFeature::localVideo) {
        auto* languages = new LanguageBar(m_model, column);
        connect(languages->swap, &QAbstractButton::clicked, this, &TranslationView::swapLanguages);
        m_startLanguages = languages;
        stack->addWidget(languages);
    }

    m_startMessage = new MessageLine(column);
    m_startMessage->setObjectName(QStringLiteral("translation-message-row"));
    stack->addWidget(m_startMessage);
    // The free height goes to the two spacers around the card, which keep at least 8 and 20.
    stack->addItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* card = new QWidget(column);
    card->setObjectName(QStringLiteral("translation-start-card"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(20);
    // The icon needs some look to be constructed with; refreshStart replaces it with the offered
    // mode's look in the real appearance.
    const TranslationModeLook look = TranslationModeLook::of(m_selectedMode, Appearance::light);
    m_tile = new FeatureIcon(look.symbol, look.tint, tileSize, Qt::white, card);
    m_tile->setObjectName(QStringLiteral("translation-mode-tile"));
    cardColumn->addWidget(m_tile, 0, Qt::AlignHCenter);
    m_description = new KitLabel(QString(), descriptionPixels, QFont::Medium, KitLabel::Ink::primary, card);
    m_description->setObjectName(QStringLiteral("translation-mode-description"));
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    cardColumn->addWidget(m_description);
    m_start = new ActionButton(QString(), true, ActionButton::Role::none, card);
    m_start->setMinimumSize(startMinimum);
    // The mode is read at the click, not when the button is built, so the latest choice in the
    // picker counts.
    connect(m_start, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->begin(offeredMode());
        }
    });
    cardColumn->addWidget(m_start, 0, Qt::AlignHCenter);
    m_return = new ActionButton(tr("Return to translation"), false, ActionButton::Role::none, card);
    m_return->setObjectName(QStringLiteral("translation-return"));
    m_return->setAccentLabel(true);
    m_return->setLeadingSymbol("arrow.turn.up.left"_symbol);
    connect(m_return, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->returnToWorkspace();
        }
    });
    cardColumn->addWidget(m_return, 0, Qt::AlignHCenter);
    stack->addWidget(card);
    stack->addItem(new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return page;
}

// One page serves both a live session and a viewed record. Parts that a record does not need are
// kept in fields, so refreshSession can hide them.
QWidget* TranslationView::buildSessionPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("translation-session"));
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 12, 20, 0);
    header->setSpacing(12);
    m_back = new FeatureControl(tr("Back"), "chevron.backward"_symbol, FeatureControl::Kind::action, page);
    m_back->setObjectName(QStringLiteral("translation-back"));
    m_back->setToolTip(tr("Translation"));
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        // The local only takes the returned task; it is dropped when the lambda ends, and the
        // coroutine carries on without it.
        auto closing = closeWorkspace(m_model);
        Q_UNUSED(closing);
    });
    header->addWidget(m_back, 0, Qt::AlignVCenter);
    m_title = new KitLabel(QString(), translationViewTitle3Pixels, QFont::DemiBold, KitLabel::Ink::primary, page);
    m_title->setObjectName(QStringLiteral("translation-title"));
    m_title->setMinimumWidth(1);
    // The label's own width no longer counts, so a long record title cannot widen the window or
    // push the settings tile out; the title just takes what the row has left.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    header->addSpacing(8);
    m_sessionSettings = new FeatureControl(tr("Settings"), "gear"_symbol, FeatureControl::Kind::action, page);
    m_sessionSettings->setObjectName(QStringLiteral("translation-workspace-settings"));
    connect(m_sessionSettings, &QAbstractButton::clicked, this, [this] { openOptions(m_sessionSettings); });
    header->addWidget(m_sessionSettings, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    // The margins belong to a wrapper, so hiding it removes them together with the bar, and the
    // page's layout closes the gap.
    m_sessionLanguagesRow = new QWidget(page);
    auto* languagesLine = new QHBoxLayout(m_sessionLanguagesRow);
    languagesLine->setContentsMargins(16, 0, 16, 0);
    auto* languages = new LanguageBar(m_model, m_sessionLanguagesRow);
    connect(languages->swap, &QAbstractButton::clicked, this, &TranslationView::swapLanguages);
    languagesLine->addWidget(languages);
    m_sessionLanguages = languages;
    stack->addWidget(m_sessionLanguagesRow);

    m_sessionMessageRow = new QWidget(page);
    auto* messageLineLayout = new QHBoxLayout(m_sessionMessageRow);
    messageLineLayout->setContentsMargins(16, 0, 16, 0);
    m_sessionMessage = new MessageLine(m_sessionMessageRow);
    m_sessionMessage->setObjectName(QStringLiteral("translation-message-row"));
    messageLineLayout->addWidget(m_sessionMessage);
    stack->addWidget(m_sessionMessageRow);

    // The only row with a stretch: the transcript takes all the height that the other rows leave.
    m_pane = new TranscriptPane(m_model, false, false, page);
    stack->addWidget(m_pane, 1);

    m_controlsDivider = new Divider(page);
    stack->addWidget(m_controlsDivider);
    m_controlsRow = new QWidget(page);
    auto* controlsLine = new QHBoxLayout(m_controlsRow);
    controlsLine->setContentsMargins(20, 0, 20, 12);
    m_controls = new TranslationSessionControls(m_model, m_controlsRow);
    controlsLine->addWidget(m_controls);
    stack->addWidget(m_controlsRow);
    return page;
}

// The mode that Start would begin. Apart from the live feature it is the first of the feature's
// modes, so modes must not return an empty list.
TranslationMode TranslationView::offeredMode() const
{
    return m_feature == TranslationFeature::live ? m_selectedMode : modes(m_feature).constFirst();
}

// The model has one workspace, whichever feature it belongs to. A view whose feature lacks the
// model's mode therefore stays on its start page, which offers the way back while a session is
// busy.
bool TranslationView::workspaceShown() const
{
    return m_model && m_model->workspacePresented() && modes(m_feature).contains(m_model->mode());
}

// The mode that the language bar and the options refer to. workspaceShown is true only with a
// model, so the model's mode can be read without another check.
TranslationMode TranslationView::shownMode() const
{
    return workspaceShown() ? m_model->mode() : offeredMode();
}

QString TranslationView::description(TranslationMode mode)
{
    switch (mode) {
    case TranslationMode::microphone:
        return tr("Follow talks and classes in your language.");
    case TranslationMode::conversation:
        return tr("Two languages, one easy conversation.");
    case TranslationMode::systemAudio:
        return tr("Live subtitles for videos, games & apps.");
    case TranslationMode::media:
        return tr("Choose a video or audio file");
    }
    // The switch has no default, so a compiler can warn when a new mode lacks a text; this return
    // covers values outside the enumeration.
    return {};
}

// Meant for the live feature's choices alone: whatever is not the microphone mode gets the
// conversation label.
QString TranslationView::liveModeLabel(TranslationMode mode)
{
    return mode == TranslationMode::microphone ? tr("Solo Mode") : tr("Conversation Mode");
}

// Works from the current state alone, so it may run for any signal and any number of times;
// swapping the languages, for one, calls two setters whose signals both lead here.
void TranslationView::refresh()
{
    if (!m_model) {
        return;
    }
    const TranslationModel& model = *m_model;
    const bool shown = workspaceShown();
    Content content = Content::start;
    // The media pages are for an open file. A viewed record in media mode falls through to the
    // session page, like any other record.
    if (shown && model.mode() == TranslationMode::media && !model.viewedRecord()) {
        content = model.mediaSetupPresented() ? Content::mediaSetup : Content::mediaWorkspace;
    } else if (shown) {
        content = Content::session;
    }
    switch (content) {
    case Content::start:
        // The page is filled before it comes to the front, so old content does not show. A page in
        // the background is not refilled and catches up when it is chosen again.
        refreshStart();
        m_stack->setCurrentWidget(m_startPage);
        break;
    case Content::session:
        refreshSession();
        m_stack->setCurrentWidget(m_sessionPage);
        break;
    case Content::mediaSetup:
        // Created on first need and then kept in the stack, so coming back finds the same widget.
        // It is given the model and is not refilled from here.
        if (!m_mediaSetup) {
            m_mediaSetup = new MediaSetupView(m_model, this);
            m_stack->addWidget(m_mediaSetup);
        }
        m_stack->setCurrentWidget(m_mediaSetup);
        break;
    case Content::mediaWorkspace:
        if (!m_mediaWorkspace) {
            m_mediaWorkspace = new MediaWorkspace(m_model, this);
            m_stack->addWidget(m_mediaWorkspace);
        }
        m_stack->setCurrentWidget(m_mediaWorkspace);
        break;
    }
}

// Called only from refresh, which has already made sure that the model exists.
void TranslationView::refreshStart()
{
    const TranslationModel& model = *m_model;
    const TranslationMode offered = offeredMode();
    // The start page can be up while a session is running or paused. Start is then locked and the
    // return button appears instead.
    const bool busy = model.isActive() || model.state() == State::paused;
    if (m_liveMode) {
        m_liveMode->setSelection(rawValue(m_selectedMode));
    }
    if (m_startLanguages) {
        // While this page is chosen no workspace is shown, so shownMode gives the offered mode and
        // the arrow follows the picker.
        bar(m_startLanguages)->show(model, shownMode());
    }
    m_startMessage->setVisible(model.message().has_value());
    // Without a message the text is cleared as well as hidden, so nothing old is left in the
    // label.
    messageLine(m_startMessage)->text->setText(model.message().value_or(QString()));
    const TranslationModeLook look = TranslationModeLook::of(offered, appearanceOf(this));
    m_tile->setSymbol(look.symbol, look.tint);
    m_description->setText(description(offered));
    const bool media = m_feature == TranslationFeature::localVideo;
    m_start->setText(media ? tr("Choose file") : tr("Start translation"));
    m_start->setAccessibleName(m_start->text());
    m_start->setLeadingSymbol(media ? "folder"_symbol : "play.fill"_symbol);
    // The object name follows the offered mode, so it changes with the picker; code that finds the
    // button by name has to allow for that.
    m_start->setObjectName(QStringLiteral("translation-mode-") + rawValue(offered));
    m_start->setEnabled(!busy && model.startAllowed());
    m_return->setVisible(busy);
}

// A viewed record takes the live session's place: the title is its own, and settings, languages,
// divider and controls disappear, while the back button, message row and transcript remain. As in
// refreshStart, the model must exist.
void TranslationView::refreshSession()
{
    const TranslationModel& model = *m_model;
    const std::optional<TranslationRecord>& viewed = model.viewedRecord();
    // Keeps the workspace from being closed in the middle of a stop.
    m_back->setEnabled(model.state() != State::stopping);
    m_title->setText(viewed ? viewed->title : title(model.mode()));
    m_sessionSettings->setVisible(!viewed);
    m_sessionLanguagesRow->setVisible(!viewed);
    bar(m_sessionLanguages)->show(model, shownMode());
    m_sessionMessageRow->setVisible(model.message().has_value());
    messageLine(m_sessionMessage)->text->setText(model.message().value_or(QString()));
    m_controlsDivider->setVisible(!viewed);
    m_controlsRow->setVisible(!viewed);
}

// Both settings tiles share m_options, so while it is set a click on either opens nothing more. On
// the start page the options are those of the offered mode, which need not be the model's.
void TranslationView::openOptions(QWidget* tile)
{
    if (!m_model || m_options) {
        return;
    }
    m_options = new TranslationOptionsPopover(m_model, shownMode(), tile);
}

void TranslationView::swapLanguages()
{
    if (!m_model) {
        return;
    }
    // Both values are copied before either setter runs. With "en" and "de", setting the source to
    // "de" first and only then reading it for the target would give "de" twice.
    const QString source = m_model->source();
    const QString target = m_model->target();
    // Each setter saves the preferences, so each assignment is saved on its own.
    m_model->setSource(target);
    m_model->setTarget(source);
}

// Static and working on its own copy of the guarded pointer, so the closing can finish even if the
// view is destroyed meanwhile.
QCoro::Task<void> TranslationView::closeWorkspace(QPointer<TranslationModel> model)
{
    if (!model) {
        co_return;
    }
    auto closing = model->closeWorkspace();
    co_await closing;
}
