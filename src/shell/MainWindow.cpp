#include "shell/MainWindow.h"

#include "dictation/AppModel.h"
#include "shell/SettingsWindow.h"
#include "ui/main/DetailColumn.h"
#include "ui/main/PageBanners.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

MainWindow::MainWindow(AppModel& model, std::shared_ptr<Clock> clock, bool serviceConfigured, QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(model)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(tr("Quibrel"));
    setMinimumSize(minimumContentSize);
    resize(defaultSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new ContentView(m_model, clock, this);
    m_content->setServiceConfigured(serviceConfigured);
    layout->addWidget(m_content);

    m_settings = new SettingsWindow(m_model, std::move(clock), this);
    auto* settings = new QAction(tr("Settings…"), this);
    settings->setObjectName(QStringLiteral("openSettingsAction"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setShortcutContext(Qt::WindowShortcut);
    connect(settings, &QAction::triggered, this, &MainWindow::openSettings);
    addAction(settings);
}

void MainWindow::setOnboardingFilm(MediaEngineFactory engines)
{
    m_content->setOnboardingFilm(std::move(engines));
}

ProductOnboardingView* MainWindow::productTour() const
{
    return m_content->productTour();
}

InputJourneyView* MainWindow::inputJourney() const
{
    return m_content->inputJourney();
}

InputIssueView* MainWindow::issueDetails() const
{
    return m_content->issueDetails();
}

ResultView* MainWindow::lastResult() const
{
    return m_content->lastResult();
}

InputIssueBanner* MainWindow::issueBanner() const
{
    return m_content->detail()->banners()->issueBanner();
}

TranslationView* MainWindow::translationPage() const
{
    return m_content->detail()->translationPage();
}

InputHistoryView* MainWindow::inputHistory() const
{
    return m_content->detail()->inputHistory();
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
    m_content->setInputHistoryServices(std::move(services));
}
