/*
 * Recomputes which screen fills the window from the model's current state each time one of its
 * signals arrives, rather than tracking transitions. chooseScreen() drops the screens that no
 * longer apply, makes the chosen one if needed and raises it in the stack. The sheets follow model
 * flags, or a local flag for help, and are held by guarded pointers because they delete themselves
 * on closing. A repeated signal is harmless: each handler first checks what is already up.
 */
#include "ui/main/ContentView.h"

#include "core/InputTargetLanguages.h"
#include "dictation/AppModel.h"
#include "ui/dictation/InputIssueView.h"
#include "ui/dictation/InputJourneyView.h"
#include "ui/main/DetailColumn.h"
#include "ui/main/HelpSheet.h"
#include "ui/main/ResultView.h"
#include "ui/main/SidebarColumn.h"
#include "ui/main/SignInScreen.h"
#include "ui/onboarding/ProductOnboardingView.h"

#include <QPointer>
#include <QSplitter>
#include <QStackedLayout>

ContentView::ContentView(AppModel& model, std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent), m_model(model), m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("contentView"));
    m_stack = new QStackedLayout(this);

    connect(&m_model, &AppModel::productJourneyChanged, this, &ContentView::chooseScreen);
    connect(m_model.account(), &AccountSession::userIDChanged, this, &ContentView::chooseScreen);
    connect(&m_model, &AppModel::inputJourneyChanged, this, &ContentView::chooseScreen);
    connect(m_model.dictation(), &DictationSession::showInputFailureChanged, this, &ContentView::showInputFailure);
    connect(m_model.dictation(), &DictationSession::lastResultChanged, this, &ContentView::showLastResult);
    // The signals report only later changes, so the state the model already has is applied once
    // here.
    chooseScreen();
    showInputFailure();
}

void ContentView::makeColumns()
{
    if (m_columns) {
        return;
    }
    m_columns = new QSplitter(Qt::Horizontal, this);
    m_columns->setObjectName(QStringLiteral("columns"));
    m_columns->setChildrenCollapsible(false);
    m_columns->setHandleWidth(1);
    m_sidebar = new SidebarColumn(m_model, m_columns);
    m_detail = new DetailColumn(m_model, m_clock, m_columns);
    // The setters may be called before the columns exist; the values they stored are applied here,
    // and later calls reach the page column directly.
    m_detail->setServiceConfigured(m_serviceConfigured);
    if (m_historyServices) {
        m_detail->setInputHistoryServices(*m_historyServices);
    }
    m_columns->addWidget(m_sidebar);
    m_columns->addWidget(m_detail);
    // A wider window widens the page; the sidebar keeps its width until dragged.
    m_columns->setStretchFactor(0, 0);
    m_columns->setStretchFactor(1, 1);
    m_columns->setSizes({SidebarColumn::idealColumnWidth, 10000});
    m_stack->addWidget(m_columns);
    connect(m_sidebar, &SidebarColumn::helpRequested, this, [this] { setShowingHelp(true); });
}

void ContentView::setOnboardingFilm(MediaEngineFactory engines)
{
    m_filmEngines = std::move(engines);
}

void ContentView::setInputHistoryServices(InputHistoryView::Services services)
{
    m_historyServices = std::move(services);
    if (m_detail) {
        m_detail->setInputHistoryServices(*m_historyServices);
    }
}

void ContentView::setServiceConfigured(bool configured)
{
    m_serviceConfigured = configured;
    if (m_detail) {
        m_detail->setServiceConfigured(configured);
    }
}

void ContentView::retire(QWidget* screen)
{
    if (!screen) {
        return;
    }
    // Removing a widget from the layout neither hides nor deletes it, so both are done by hand.
    m_stack->removeWidget(screen);
    screen->hide();
    screen->deleteLater();
}

// The order of the tests is the priority. With the tour running and nobody signed in, the tour
// shows; when it ends, the same tests give the sign-in screen.
void ContentView::chooseScreen()
{
    Screen screen = Screen::columns;
    if (m_model.productJourney()) {
        screen = Screen::tour;
    } else if (!m_model.account()->userID()) {
        screen = Screen::signIn;
    } else if (m_model.inputJourney()) {
        screen = Screen::guide;
    }
    const bool changed = screen != m_screen;
    // Stored before any sheet is handled, since showLastResult() reads it to decide whether the
    // columns are up.
    m_screen = screen;

    if (screen != Screen::tour && m_tour) {
        // The member is cleared before the deferred deletion. Otherwise a return to the tour
        // before the deletion would find the old widget still there and raise it instead of making
        // a new one.
        retire(std::exchange(m_tour, nullptr));
    }
    if (screen != Screen::signIn && m_signIn) {
        retire(std::exchange(m_signIn, nullptr));
    }
    if (screen != Screen::guide && m_journey) {
        retire(std::exchange(m_journey, nullptr));
    }
    switch (screen) {
    case Screen::tour:
        if (!m_tour) {
            // Its film engines are asked for when a media demo shows, by which time the composition
            // root has handed them over.
            ProductDemoView::Film film;
            // The factory is looked up at each call, not copied here, so one set after the tour
            // was made is still used; with none set the result is null.
            film.engines = [this]() -> std::shared_ptr<MediaEngine> {
                return m_filmEngines ? m_filmEngines() : nullptr;
            };
            film.clock = m_clock;
            m_tour = new ProductOnboardingView(&m_model, std::move(film),
                                               InputTargetLanguages::applicationLocalizations(), this);
            m_stack->addWidget(m_tour);
        }
        m_stack->setCurrentWidget(m_tour);
        break;
    case Screen::signIn:
        if (!m_signIn) {
            m_signIn = new SignInScreen(m_model, m_clock, this);
            m_stack->addWidget(m_signIn);
        }
        m_stack->setCurrentWidget(m_signIn);
        break;
    case Screen::guide:
        if (!m_journey) {
            m_journey = new InputJourneyView(&m_model, this);
            m_stack->addWidget(m_journey);
        }
        m_stack->setCurrentWidget(m_journey);
        break;
    case Screen::columns:
        makeColumns();
        m_stack->setCurrentWidget(m_columns);
        break;
    }
    // A change that leaves the same screen up ends here. Going straight from one user to another
    // on the columns, for example, closes no sheets.
    if (!changed) {
        return;
    }
    if (screen == Screen::signIn) {
        closeSheetsAndPopovers();
    }
    if (screen == Screen::columns) {
        // A result flagged while another screen was up was held back by showLastResult(); it is
        // presented now if the flag still stands.
        showLastResult();
    } else if (m_lastResult && m_lastResult->isVisible()) {
        // The last result belongs to the two columns: it closes with them, and its flag with it.
        m_lastResult->reject();
    }
}

void ContentView::closeSheetsAndPopovers()
{
    // The window returns to the sign-in screen from wherever it was: nothing opened over the
    // account's screens stays over it. A sheet may own a child alert that goes with it, hence the
    // guarded list.
    QList<QPointer<QWidget>> open;
    for (QWidget* child : window()->findChildren<QWidget*>()) {
        const Qt::WindowType type = child->windowType();
        // The type is compared whole, not bit by bit, because Qt's window types share bits: a
        // tooltip's value contains those of both a popup and a sheet.
        if (child->isWindow() && child->isVisible() && (type == Qt::Dialog || type == Qt::Sheet || type == Qt::Popup)) {
            open.append(child);
        }
    }
    for (const QPointer<QWidget>& child : std::as_const(open)) {
        // Closing an earlier entry may have deleted or hidden this one, so both are checked again.
        if (child && child->isVisible()) {
            child->close();
        }
    }
}

void ContentView::showInputFailure()
{
    const bool open = m_issueDetails != nullptr && m_issueDetails->isVisible();
    if (!m_model.dictation()->showInputFailure()) {
        if (open) {
            m_issueDetails->close();
        }
        return;
    }
    // A repeated signal leaves the open sheet as it is.
    if (open) {
        return;
    }
    // A new sheet each time, so that its copy button starts afresh.
    delete m_issueDetails;
    m_issueDetails = new InputIssueView(&m_model, this);
    m_issueDetails->setAttribute(Qt::WA_DeleteOnClose);
    m_issueDetails->open();
}

void ContentView::showLastResult()
{
    const bool open = m_lastResult != nullptr && m_lastResult->isVisible();
    // On another screen the flag stays set in the model, which lets chooseScreen() try again when
    // the columns return.
    if (!m_model.dictation()->showLastResult() || open || m_screen != Screen::columns) {
        // The sheet closes itself when the flag is cleared.
        return;
    }
    // A new sheet each time, so that its copy button starts afresh.
    delete m_lastResult;
    m_lastResult = new ResultView(m_model, this);
    m_lastResult->setAttribute(Qt::WA_DeleteOnClose);
    m_lastResult->open();
}

void ContentView::setShowingHelp(bool showing)
{
    if (m_showingHelp == showing) {
        return;
    }
    // Written before showHelp() runs: rejecting the sheet emits finished, which calls back here
    // with false and must stop at the equality test above.
    m_showingHelp = showing;
    showHelp();
}

void ContentView::showHelp()
{
    const bool open = m_help != nullptr && m_help->isVisible();
    if (!m_showingHelp) {
        if (open) {
            m_help->reject();
        }
        return;
    }
    if (open) {
        return;
    }
    // A sheet that was closed but not yet destroyed may remain; deleting null is harmless.
    delete m_help;
    m_help = new HelpSheet(m_model, this);
    m_help->setAttribute(Qt::WA_DeleteOnClose);
    // However it is dismissed (Close, Escape, one of its actions), the flag follows.
    connect(m_help, &QDialog::finished, this, [this] { setShowingHelp(false); });
    m_help->open();
}
