/*
 * Builds the window's side column: page rows at the top, and at the foot the setup button, the
 * update reminder and the account menu. Clicks go to the model or its journeys and never set a
 * highlight themselves. The model's signals lead back to refresh(), which derives the highlight,
 * the live mark and the footer's state from the model alone. The help entry is the exception: it
 * is passed on as the helpRequested signal for the owner to handle.
 */
#include "ui/main/SidebarColumn.h"

#include "dictation/SidebarPages.h"
#include "translation/TranslationModel.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainToolButton.h"
#include "ui/kit/Symbols.h"
#include "ui/main/QuibrelLogoView.h"
#include "ui/main/SidebarAccountMenu.h"
#include "ui/main/SidebarRow.h"
#include "ui/main/UpdateReminder.h"
#include "updates/AppUpdates.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The row a page highlights: the voice-input pages highlight the keyboard row.
AppModel::Page highlightedPage(AppModel::Page page)
{
    // Any other page stands for itself; if it has no row in the column, refresh() finds no match
    // and nothing is highlighted.
    return SidebarPages::isInputPage(page) ? AppModel::Page::home : page;
}

constexpr qreal sidebarNamePixels = 17;
constexpr int sidebarListInset = 10;
constexpr int sidebarSectionGap = 14;

// True in the three phases in which a dictation is under way. refresh() uses it to disable the
// "Explore" entry and to mark the update reminder busy.
bool sidebarDictating(DictationPhase phase)
{
    return phase == DictationPhase::preparing || phase == DictationPhase::listening ||
           phase == DictationPhase::processing;
}

} // namespace

SidebarColumn::SidebarColumn(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(minimumColumnWidth);
    setMaximumWidth(maximumColumnWidth);
    KitPainting::followEnvironment(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 20, 14);
    header->setSpacing(10);
    header->addWidget(new QuibrelLogoView(28, 8, this), 0, Qt::AlignVCenter);
    // The product's name is not translated.
    auto* name =
        new KitLabel(QStringLiteral("Quibrel"), sidebarNamePixels, QFont::DemiBold, KitLabel::Ink::primary, this);
    name->setObjectName(QStringLiteral("sidebarName"));
    header->addWidget(name, 1, Qt::AlignVCenter);
    column->addLayout(header);

    auto* list = new QVBoxLayout;
    list->setContentsMargins(sidebarListInset, 0, sidebarListInset, 0);
    list->setSpacing(2);
    using Page = AppModel::Page;
    // The order here is the order on screen, with a wider gap before the history row. The rows are
    // kept in m_rows so that refresh() can update each one by its page.
    for (const Page page : {Page::translation, Page::home, Page::crossApp, Page::localVideo, Page::history}) {
        if (page == Page::history) {
            list->addSpacing(sidebarSectionGap);
        }
        auto* row = new SidebarRow(page, this);
        // The page is captured by value, since the loop variable is gone by the time of a click.
        connect(row, &QAbstractButton::clicked, this, [this, page] { rowClicked(page); });
        list->addWidget(row);
        m_rows.append(row);
    }
    column->addLayout(list);
    // Takes up the free height between the rows and the footer, which keeps the footer at the
    // bottom.
    column->addStretch(1);

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(12, 0, 12, 14);
    footer->setSpacing(8);
    m_finishSetup = new PlainToolButton("circle.dashed"_symbol, 14, KitLabel::Ink::accent, this);
    m_finishSetup->setObjectName(QStringLiteral("sidebarFinishSetup"));
    m_finishSetup->setText(tr("Finish setup"));
    m_finishSetup->setAccessibleName(m_finishSetup->text());
    m_finishSetup->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_finishSetup->setFont(KitPainting::font(14, QFont::Medium));
    m_finishSetup->setPadding(13);
    // Asked for only after the text, font and padding are set, so that the hint can reflect them.
    // It adds 7 above and 7 below: a hint of 20 becomes a minimum of 34.
    m_finishSetup->setMinimumHeight(m_finishSetup->sizeHint().height() + 2 * 7);
    // The keyboard row starts the same journey but passes false; see rowClicked().
    connect(m_finishSetup, &QAbstractButton::clicked, this, [this] { m_model.journeys()->startInputJourney(true); });
    footer->addWidget(m_finishSetup, 0, Qt::AlignLeft);
    m_updates = new UpdateReminder(&m_model.updates(), /*showCompletion*/ false, this);
    footer->addWidget(m_updates);

    m_account = new SidebarAccountMenu(this);
    // Replaces the object name that SidebarAccountMenu gives itself in its constructor.
    m_account->setObjectName(QStringLiteral("sidebarAccountMenu"));
    // Owned by the button as its parent, because setMenu() does not take ownership. It has to
    // exist before the helper below is called, which adds to it.
    m_menu = new QMenu(m_account);
    m_menu->setObjectName(QStringLiteral("sidebarAccountMenuEntries"));
    // Adds one item and returns its action for the caller to connect. The identifier becomes the
    // action's object name and is not shown to the user.
    const auto entry = [this](const QString& title, const QString& symbol, const QString& identifier) {
        QAction* action = m_menu->addAction(QIcon(Symbols::path(symbol)), title);
        action->setObjectName(identifier);
        return action;
    };
    connect(entry(tr("Account"), "person.crop.circle"_symbol, QStringLiteral("nav-account")), &QAction::triggered, this,
            [this] { m_model.setPage(AppModel::Page::account); });
    connect(entry(tr("Settings"), "gearshape"_symbol, QStringLiteral("nav-settings")), &QAction::triggered, this,
            [this] { m_model.setPage(AppModel::Page::settings); });
    m_menu->addSeparator();
    // Kept as a member, unlike the other actions, because refresh() enables and disables it.
    m_explore = entry(tr("Explore Quibrel"), "sparkles"_symbol, QStringLiteral("nav-onboarding"));
    connect(m_explore, &QAction::triggered, this, [this] { m_model.journeys()->replayProductJourney(); });
    connect(entry(tr("Help"), "questionmark.circle"_symbol, QStringLiteral("nav-help")), &QAction::triggered, this,
            &SidebarColumn::helpRequested);
    connect(entry(tr("Feedback"), "bubble.left"_symbol, QStringLiteral("nav-feedback")), &QAction::triggered, this,
            [this] { m_model.preferences()->openContactPage(); });
    m_account->setMenu(m_menu);
    footer->addWidget(m_account);
    column->addLayout(footer);

    TranslationModel& translations = m_model.translations();
    // Each of these signals stands for something refresh() reads: the page, the dictation phase,
    // account activity, input readiness, the translation's state and mode, and updates. Whatever
    // else refresh() comes to read needs its signal here too, or the column goes stale.
    connect(&m_model, &AppModel::pageChanged, this, &SidebarColumn::refresh);
    connect(m_model.dictation(), &DictationSession::phaseChanged, this, &SidebarColumn::refresh);
    connect(m_model.account(), &AccountSession::accountBusyChanged, this, &SidebarColumn::refresh);
    connect(&m_model, &AppModel::inputReadyChanged, this, &SidebarColumn::refresh);
    connect(&translations, &TranslationModel::stateChanged, this, &SidebarColumn::refresh);
    connect(&translations, &TranslationModel::modeChanged, this, &SidebarColumn::refresh);
    connect(&m_model.updates(), &AppUpdates::changed, this, &SidebarColumn::refresh);
    // Comes last because it uses the rows, the setup button, the reminder and the menu action
    // created above.
    refresh();
}

void SidebarColumn::rowClicked(AppModel::Page page)
{
    if (page == AppModel::Page::home) {
        // The keyboard row goes through the guide check: it opens the guide while voice input is not
        // set up, and does nothing while a dictation or a translation session holds.
        m_model.journeys()->startInputJourney(false);
    } else {
        m_model.setPage(page);
    }
    // The model may have refused: the highlight is the model's page, whatever was clicked.
    refresh();
}

// Works everything out anew from the model and remembers nothing between calls, so it does not
// matter which signal arrives first or how often it runs.
void SidebarColumn::refresh()
{
    const TranslationModel& translations = m_model.translations();
    const AppModel::Page highlighted = highlightedPage(m_model.page());
    const bool active = translations.isActive();
    // The live mark is independent of the highlight. If the active session's mode belongs to the
    // crossApp page while the history page is open, the history row is highlighted and the
    // crossApp row carries the mark.
    const AppModel::Page live = SidebarPages::page(translations.mode());
    for (SidebarRow* row : m_rows) {
        row->setHighlighted(row->page() == highlighted);
        row->setLiveIndicator(active && live == row->page());
    }
    const bool dictating = sidebarDictating(m_model.dictation()->phase());
    // Shown only while voice input is not ready, so the button disappears by itself once
    // inputReadyChanged reports the change.
    m_finishSetup->setVisible(!m_model.inputReady());
    // Any one of the three is enough: a dictation, an active translation or a running account
    // operation. The flag is passed on even while the reminder is hidden, so it is up to date when
    // the reminder appears.
    m_updates->setBusy(dictating || translations.isActive() || m_model.account()->accountBusy());
    m_updates->setVisible(m_model.updates().hasUpdateActivity());
    // A paused translation is tested separately here, so it keeps the tour disabled as well.
    m_explore->setEnabled(!dictating && !translations.isActive() &&
                          translations.state() != TranslationModel::State::paused);
}

void SidebarColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The sidebar lies on the window's surface, a shade apart from the page background.
    const Appearance appearance = appearanceOf(this);
    painter.fillRect(rect(), Palette::surface(appearance));
    // A hairline on the edge towards the page.
    const int edge = layoutDirection() == Qt::RightToLeft ? 0 : width() - 1;
    painter.fillRect(QRect(edge, 0, 1, height()), Palette::hairline(appearance));
}
