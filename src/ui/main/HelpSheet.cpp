/*
 * Builds the help dialog once in the constructor: a title row, the tips and a row of actions,
 * stacked in one column. Its buttons own no logic and pass each click to the model's journeys or
 * preferences. Afterwards only the enabled state of two buttons changes: phase signals from
 * dictation and state signals from translation both run refresh(), which reads the model afresh.
 * The background is painted by the sheet itself.
 */
#include "ui/main/HelpSheet.h"

#include "dictation/AppModel.h"
#include "translation/TranslationModel.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal helpTitlePixels = 17;
constexpr qreal helpTipPixels = 13;
constexpr qreal helpTipSymbolPixels = 15;

// Preparing, listening and processing count as dictating; any other phase leaves the sheet's
// actions free.
bool helpDictating(DictationPhase phase)
{
    return phase == DictationPhase::preparing || phase == DictationPhase::listening ||
           phase == DictationPhase::processing;
}

} // namespace

HelpSheet::HelpSheet(AppModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setObjectName(QStringLiteral("helpSheet"));
    setWindowTitle(tr("Help"));
    // Blocks the window the sheet belongs to, not every window of the application as an
    // application-modal dialog would.
    setWindowModality(Qt::WindowModal);
    KitPainting::followEnvironment(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    // Exactly the sheet's width, as tall as the content.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* titleRow = new QHBoxLayout;
    auto* title = new KitLabel(tr("Help"), helpTitlePixels, QFont::DemiBold, KitLabel::Ink::primary, this);
    title->setObjectName(QStringLiteral("helpTitle"));
    titleRow->addWidget(title, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    m_close = new ActionButton(tr("Close"), /*prominent*/ false, ActionButton::Role::cancel, this);
    m_close->setObjectName(QStringLiteral("helpClose"));
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(m_close, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    struct Tip
    {
        QString text;
        QString symbol;
    };
    const Tip tips[] = {
        {tr("Use your dictation shortcut to insert translated text into the app you are using."), "keyboard"_symbol},
        {tr("Start App audio to translate another app. Floating subtitles appear when capture is ready."),
         "pip.enter"_symbol},
        {tr("Scroll back to read earlier subtitles. Turn Follow on to return to the latest sentence."),
         "arrow.down.circle"_symbol},
    };
    // 520 − 2 × 28 − 18 − 8 = 438. The 18 and 8 repeat the symbol width and row spacing used in
    // the loop, so they must change together. Since the layout fixes the dialog to its content,
    // this width is what makes the sheet come out at sheetWidth.
    const int textWidth = sheetWidth - 2 * padding - 18 - 8;
    int index = 0;
    for (const Tip& tip : tips) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* symbol = new SymbolView(tip.symbol, helpTipSymbolPixels, QSize(18, 18), KitLabel::Ink::primary, this);
        row->addWidget(symbol, 0, Qt::AlignTop);
        auto* text = new KitLabel(tip.text, helpTipPixels, QFont::Normal, KitLabel::Ink::primary, this);
        // Names run from helpTip0 in array order, so reordering the tips moves the names to other
        // texts.
        text->setObjectName(QStringLiteral("helpTip%1").arg(index++));
        text->setWordWrap(true);
        text->setFixedWidth(textWidth);
        row->addWidget(text, 1);
        column->addLayout(row);
    }

    auto* actions = new QHBoxLayout;
    m_explore = new ActionButton(tr("Explore Quibrel"), /*prominent*/ false, ActionButton::Role::none, this);
    m_explore->setObjectName(QStringLiteral("helpExplore"));
    connect(m_explore, &QAbstractButton::clicked, this, [this] {
        // The sheet closes before the journey starts, because while it is open its window-modal
        // state keeps input from the parent window.
        reject();
        m_model.journeys()->replayProductJourney();
    });
    actions->addWidget(m_explore);
    m_setupGuide = new ActionButton(tr("Setup guide"), /*prominent*/ false, ActionButton::Role::none, this);
    m_setupGuide->setObjectName(QStringLiteral("helpSetupGuide"));
    connect(m_setupGuide, &QAbstractButton::clicked, this, [this] {
        reject();
        m_model.journeys()->startInputJourney(true);
    });
    actions->addWidget(m_setupGuide);
    actions->addStretch(1);
    m_contact = new ActionButton(tr("Contact support"), /*prominent*/ false, ActionButton::Role::none, this);
    m_contact->setObjectName(QStringLiteral("helpContact"));
    // Unlike the two journeys, this leaves the sheet open, and refresh() never disables it.
    connect(m_contact, &QAbstractButton::clicked, this, [this] { m_model.preferences()->openContactPage(); });
    actions->addWidget(m_contact);
    column->addLayout(actions);

    connect(m_model.dictation(), &DictationSession::phaseChanged, this, &HelpSheet::refresh);
    connect(&m_model.translations(), &TranslationModel::stateChanged, this, &HelpSheet::refresh);
    // The signals report only later changes, so the first state has to be read here, once the
    // buttons exist.
    refresh();
}

void HelpSheet::refresh()
{
    const TranslationModel& translations = m_model.translations();
    const bool busy = helpDictating(m_model.dictation()->phase()) || translations.isActive();
    // The paused test applies to the tour alone: a paused session that isActive() does not count
    // turns the tour off but leaves the guide on.
    m_explore->setEnabled(!busy && translations.state() != TranslationModel::State::paused);
    m_setupGuide->setEnabled(!busy);
}

void HelpSheet::paintEvent(QPaintEvent*)
{
    // The appearance is looked up on each paint, so a repaint is enough to pick up a new one.
    QPainter painter(this);
    painter.fillRect(rect(), Palette::color(Palette::Entry::pageBackground, appearanceOf(this)));
}
