#include "shell/MainWindow.h"

#include "core/InputTargetLanguages.h"
#include "dictation/AppModel.h"
#include "dictation/SidebarPages.h"
#include "shell/SettingsWindow.h"
#include "ui/dictation/InputIssueBanner.h"
#include "ui/dictation/InputIssueView.h"
#include "ui/dictation/InputJourneyView.h"
#include "ui/onboarding/ProductOnboardingView.h"
#include "ui/translation/TranslationView.h"

#include <QAction>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStackedLayout>
#include <QVBoxLayout>

MainWindow::MainWindow(AppModel& model, std::shared_ptr<Clock> clock, bool serviceConfigured, QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(model), m_clock(std::move(clock)), m_serviceConfigured(serviceConfigured)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(tr("Quibrel"));
    setMinimumSize(minimumContentSize);
    resize(defaultSize);

    m_content = new QStackedLayout(this);
    m_page = new QWidget(this);
    m_content->addWidget(m_page);
    auto* layout = new QVBoxLayout(m_page);
    layout->setContentsMargins(28, 28, 28, 28);
    m_title = new QLabel(m_page);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont font = m_title->font();
    font.setPointSizeF(font.pointSizeF() * 2.0);
    font.setBold(true);
    m_title->setFont(font);
    m_detail = new QLabel(m_page);
    m_detail->setObjectName(QStringLiteral("pageDetail"));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    // The shown input issue heads the page area.
    m_issueBanner = new InputIssueBanner(&m_model, m_page);
    layout->addWidget(m_issueBanner);
    layout->addWidget(m_title);
    layout->addWidget(m_detail);
    layout->addStretch(1);
    m_pageLayout = layout;

    m_settings = new SettingsWindow(m_model, this);
    auto* settings = new QAction(tr("Settings…"), this);
    settings->setObjectName(QStringLiteral("openSettingsAction"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings, &QAction::triggered, this, &MainWindow::openSettings);
    addAction(settings);

    connect(&m_model, &AppModel::pageChanged, this, &MainWindow::showPage);
    connect(&m_model, &AppModel::userIDChanged, this, &MainWindow::showPage);
    connect(&m_model, &AppModel::showInputFailureChanged, this, &MainWindow::showInputFailure);
    connect(&m_model, &AppModel::lastResultChanged, this, &MainWindow::showLastResult);
    connect(&m_model, &AppModel::inputJourneyChanged, this, &MainWindow::showInputJourney);
    connect(&m_model, &AppModel::productJourneyChanged, this, &MainWindow::showProductJourney);
    connect(&m_model, &AppModel::productJourneyChanged, this, &MainWindow::showInputJourney);
    showPage();
    showInputFailure();
    showProductJourney();
    showInputJourney();
}

void MainWindow::setOnboardingFilm(MediaEngineFactory engines)
{
    m_filmEngines = std::move(engines);
}

ProductOnboardingView* MainWindow::productTour() const
{
    return m_tour;
}

void MainWindow::showProductJourney()
{
    const bool open = m_model.productJourney().has_value();
    if (open == (m_tour != nullptr)) {
        return;
    }
    if (open) {
        // A new tour each time it opens. Its film engines are asked for when a media demo shows, by
        // which time the composition root has handed them over.
        ProductDemoView::Film film;
        film.engines = [this]() -> std::shared_ptr<MediaEngine> { return m_filmEngines ? m_filmEngines() : nullptr; };
        film.clock = m_clock;
        m_tour = new ProductOnboardingView(&m_model, std::move(film), InputTargetLanguages::applicationLocalizations(),
                                           this);
        m_content->addWidget(m_tour);
        showContent();
        return;
    }
    // The tour may be completing itself from one of its own buttons: it goes once that has returned.
    ProductOnboardingView* tour = m_tour;
    m_tour = nullptr;
    m_content->removeWidget(tour);
    tour->hide();
    tour->deleteLater();
    showContent();
}

void MainWindow::showContent()
{
    if (m_tour) {
        m_content->setCurrentWidget(m_tour);
    } else if (m_journey) {
        m_content->setCurrentWidget(m_journey);
    } else {
        m_content->setCurrentWidget(m_page);
    }
}

InputJourneyView* MainWindow::inputJourney() const
{
    return m_journey;
}

void MainWindow::showInputJourney()
{
    const bool open = m_model.inputJourney().has_value() && !m_model.productJourney().has_value();
    if (open == (m_journey != nullptr)) {
        return;
    }
    if (open) {
        // A new guide each time it opens, with its own help and scene state.
        m_journey = new InputJourneyView(&m_model, m_clock, this);
        m_content->addWidget(m_journey);
        showContent();
        return;
    }
    // The guide may be closing itself from one of its own buttons: it goes once that has returned.
    InputJourneyView* journey = m_journey;
    m_journey = nullptr;
    m_content->removeWidget(journey);
    journey->hide();
    journey->deleteLater();
    showContent();
}

InputIssueView* MainWindow::issueDetails() const
{
    return m_issueDetails;
}

void MainWindow::showInputFailure()
{
    const bool open = m_issueDetails != nullptr && m_issueDetails->isVisible();
    if (!m_model.showInputFailure()) {
        if (open) {
            m_issueDetails->close();
        }
        return;
    }
    if (open) {
        return;
    }
    // A new sheet each time, so that its copy button starts afresh.
    delete m_issueDetails;
    m_issueDetails = new InputIssueView(&m_model, this);
    m_issueDetails->setAttribute(Qt::WA_DeleteOnClose);
    m_issueDetails->open();
}

void MainWindow::showLastResult()
{
    const bool open = m_lastResult != nullptr && m_lastResult->isVisible();
    if (!m_model.showLastResult() || open) {
        // The sheet closes itself when the flag is cleared.
        return;
    }
    // A new sheet each time, so that its copy button starts afresh.
    delete m_lastResult;
    m_lastResult = new ResultView(m_model, this);
    m_lastResult->setAttribute(Qt::WA_DeleteOnClose);
    m_lastResult->open();
}

void MainWindow::placeCentred()
{
    resize(defaultSize);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The window's own area is centred; the window manager's title bar sits above it.
        QRect frame(QPoint(0, 0), defaultSize);
        frame.moveCenter(screen->availableGeometry().center());
        setGeometry(frame);
    }
}

void MainWindow::openSettings()
{
    m_settings->open();
}

void MainWindow::setInputHistoryServices(InputHistoryView::Services services)
{
    m_historyServices = std::move(services);
    showPage();
}

namespace {

// The translation feature a page shows, if it is one of theirs.
std::optional<TranslationFeature> translationFeature(AppModel::Page page)
{
    switch (page) {
    case AppModel::Page::translation:
        return TranslationFeature::live;
    case AppModel::Page::crossApp:
        return TranslationFeature::crossApp;
    case AppModel::Page::localVideo:
        return TranslationFeature::localVideo;
    default:
        return std::nullopt;
    }
}

} // namespace

TranslationView* MainWindow::translationPage() const
{
    return m_translation;
}

void MainWindow::showPage()
{
    const AppModel::Page page = m_model.page();
    const std::optional<QUuid> user = m_model.userID();
    const bool history = page == AppModel::Page::inputHistory && user && m_historyServices;
    // Another user never sees the page of the one before: a page belongs to one user id.
    if (m_inputHistory && (!history || m_inputHistory->userId() != *user)) {
        delete m_inputHistory;
    }
    if (history && !m_inputHistory) {
        m_inputHistory = new InputHistoryView(*user, *m_historyServices, m_page);
        m_pageLayout->insertWidget(m_pageLayout->indexOf(m_detail) + 1, m_inputHistory, 1);
        // Shown now, not at the layout's next turn of the event loop; a hidden window shows it with
        // itself.
        if (isVisible()) {
            m_inputHistory->show();
        }
    }
    const std::optional<TranslationFeature> feature = translationFeature(page);
    if (m_translation && (!feature || m_translation->feature() != *feature)) {
        delete m_translation;
    }
    if (feature && !m_translation) {
        m_translation = new TranslationView(&m_model.translations(), *feature, m_clock, m_page);
        m_pageLayout->insertWidget(m_pageLayout->indexOf(m_detail) + 1, m_translation, 1);
        if (isVisible()) {
            m_translation->show();
        }
    }
    m_title->setVisible(!history && !feature);
    m_pageLayout->setStretch(m_pageLayout->count() - 1, history || feature ? 0 : 1);
    m_title->setText(SidebarPages::title(page));
    const bool unconfigured = !m_serviceConfigured && page == AppModel::Page::account;
    m_detail->setText(unconfigured ? tr("No service is configured for this copy of Quibrel, so there is no account to "
                                        "sign in to.")
                                   : QString());
    m_detail->setVisible(unconfigured);
}
