/*
 * Lays out the home page as one column of sections and keeps them in step with the model. Each
 * model signal leads to one small refresh method that reads the current values again, so nothing
 * is cached and the refreshes can run in any order. The constructor connects the signals and then
 * calls each refresh once for the first state. The links' surface and the shortcut divider are
 * painted by the page from the geometry of two plain child widgets.
 */
#include "ui/main/HomeView.h"

#include "dictation/AppModel.h"
#include "translation/TranslationModel.h"
#include "ui/dictation/InputProductivityView.h"
#include "ui/dictation/LinkButton.h"
#include "ui/kit/KeyCap.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/PageHeading.h"
#include "ui/kit/Palette.h"
#include "ui/kit/ShortcutLabels.h"
#include "ui/main/InputPreferencesLinks.h"
#include "ui/main/PracticeCard.h"
#include "ui/main/SetupChecklist.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal captionPixels = 13;
constexpr qreal setupGuidePixels = 13;
constexpr int shortcutRowPadding = 2;

// True from preparation until processing ends; the setup guide can't be started during these
// phases.
bool busy(DictationPhase phase)
{
    return phase == DictationPhase::preparing || phase == DictationPhase::listening ||
           phase == DictationPhase::processing;
}

} // namespace

HomeView::HomeView(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("homeView"));
    KitPainting::followEnvironment(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    auto* heading = new QHBoxLayout;
    heading->addWidget(new PageHeading(tr("Keyboard translation"), QString(), this), 0, Qt::AlignVCenter);
    heading->addStretch(1);
    m_setupGuide = new LinkButton(tr("Setup guide"), setupGuidePixels, this);
    m_setupGuide->setObjectName(QStringLiteral("homeSetupGuide"));
    connect(m_setupGuide, &QAbstractButton::clicked, this, [this] { m_model.journeys()->startInputJourney(true); });
    heading->addWidget(m_setupGuide, 0, Qt::AlignVCenter);
    column->addLayout(heading);

    m_practice = new PracticeCard(m_model, this);
    column->addWidget(m_practice);

    m_shortcutRow = new QWidget(this);
    m_shortcutRow->setObjectName(QStringLiteral("homeShortcutRow"));
    auto* shortcut = new QHBoxLayout(m_shortcutRow);
    shortcut->setContentsMargins(0, shortcutRowPadding, 0, shortcutRowPadding);
    shortcut->setSpacing(shortcutSpacing);
    shortcut->addStretch(1);
    // makeKeyGroup() parents its widgets to m_shortcutRow and fills in the key pointer passed to
    // it. The row must therefore exist before this call, and the key's object name can be set only
    // after it.
    shortcut->addWidget(makeKeyGroup(m_holdKey, tr("Hold to speak")), 0, Qt::AlignVCenter);
    // Drawn by the page as a hairline.
    m_divider = new QWidget(m_shortcutRow);
    // This widget only reserves a 1 × 30 place in the row; paintEvent() fills that place with
    // colour.
    m_divider->setFixedSize(shortcutDivider);
    shortcut->addWidget(m_divider, 0, Qt::AlignVCenter);
    shortcut->addWidget(makeKeyGroup(m_doubleTapKey, tr("Go hands-free")), 0, Qt::AlignVCenter);
    shortcut->addStretch(1);
    m_holdKey->setObjectName(QStringLiteral("homeHoldKey"));
    m_doubleTapKey->setObjectName(QStringLiteral("homeDoubleTapKey"));
    column->addWidget(m_shortcutRow);

    // The links lie on a rounded surface the page draws behind them.
    m_linksBackground = new QWidget(this);
    auto* linksLayout = new QVBoxLayout(m_linksBackground);
    linksLayout->setContentsMargins(0, 0, 0, 0);
    m_links = new InputPreferencesLinks(m_model, m_linksBackground);
    linksLayout->addWidget(m_links);
    column->addWidget(m_linksBackground);

    m_productivity = new InputProductivityView(m_model.productivity(), false, this);
    column->addWidget(m_productivity);

    m_checklist = new SetupChecklist(m_model, this);
    column->addWidget(m_checklist);
    // Takes the spare height, so the sections stay at the top when the page is taller than they
    // are.
    column->addStretch(1);

    // Dictation and translation can each block the guide, so both signals lead to the same
    // refresh, which checks both.
    connect(m_model.dictation(), &DictationSession::phaseChanged, this, &HomeView::refreshSetupGuide);
    connect(&m_model.translations(), &TranslationModel::stateChanged, this, &HomeView::refreshSetupGuide);
    connect(m_model.dictation(), &DictationSession::shortcutChoiceChanged, this, &HomeView::refreshShortcut);
    connect(&m_model, &AppModel::productivityChanged, this, &HomeView::refreshProductivity);
    connect(&m_model, &AppModel::permissionsChanged, this, &HomeView::refreshChecklist);
    refreshSetupGuide();
    refreshShortcut();
    refreshProductivity();
    refreshChecklist();
}

// Makes one key cap with its caption and hands the cap back through `key`, so the caller can
// relabel it later. The cap starts empty and gets its text from refreshShortcut().
QWidget* HomeView::makeKeyGroup(KeyCap*& key, const QString& caption)
{
    auto* group = new QWidget(m_shortcutRow);
    group->setToolTip(tr("Double-tap to start. Tap to finish. Esc to cancel."));
    auto* line = new QHBoxLayout(group);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(keyGroupSpacing);
    key = new KeyCap(QString(), group);
    line->addWidget(key, 0, Qt::AlignVCenter);
    line->addWidget(new KitLabel(caption, captionPixels, QFont::Normal, KitLabel::Ink::secondary, group), 0,
                    Qt::AlignVCenter);
    return group;
}

QString HomeView::keyLabel() const
{
    return ShortcutLabels::label(m_model.dictation()->shortcutChoice());
}

void HomeView::refreshSetupGuide()
{
    m_setupGuide->setEnabled(!busy(m_model.dictation()->phase()) && !m_model.translations().isActive());
}

void HomeView::refreshShortcut()
{
    // Both caps show the same key: a label "F5" gives "F5" for holding and "F5 × 2" for the double
    // tap.
    const QString label = keyLabel();
    m_holdKey->setLabel(label);
    m_doubleTapKey->setLabel(label + QStringLiteral(" × 2"));
}

void HomeView::refreshProductivity()
{
    // The card gets the new figures before it may appear, so it never shows up with old ones. With
    // zero sessions it is hidden and takes no space in the column.
    m_productivity->setMetrics(m_model.productivity());
    m_productivity->setVisible(m_model.productivity().sessions > 0);
}

void HomeView::refreshChecklist()
{
    // Once setup is complete the section is gone, space and all.
    const bool complete = m_model.microphoneAllowed() && m_model.accessibilityAllowed() && m_model.shortcutAvailable();
    // A single missing item keeps the whole checklist visible: with both permissions granted but
    // the shortcut unavailable, `complete` is false.
    m_checklist->setVisible(!complete);
}

void HomeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance a = appearanceOf(this);
    // The background widget is a direct child, so its geometry is already in page coordinates.
    // Children paint after their parent, which puts the links on top of this surface.
    KitPainting::fillRounded(painter, QRectF(m_linksBackground->geometry()), linksRadius, Palette::surface(a));
    // The divider sits inside the shortcut row, so its own geometry is relative to that row and
    // has to be mapped to the page first.
    const QRect divider(m_divider->mapTo(this, QPoint(0, 0)), m_divider->size());
    painter.fillRect(divider, Palette::hairline(a));
}
