#include "shell/MainWindow.h"

#include "dictation/AppModel.h"
#include "shell/SettingsWindow.h"
#include "ui/main/ContentView.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

MainWindow::MainWindow(AppModel& model, std::shared_ptr<Clock> clock, bool serviceConfigured, QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(model), m_clock(std::move(clock)), m_serviceConfigured(serviceConfigured)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(tr("Quibrel"));
    setMinimumSize(minimumContentSize);
    resize(defaultSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* settings = new QAction(tr("Settings…"), this);
    settings->setObjectName(QStringLiteral("openSettingsAction"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setShortcutContext(Qt::WindowShortcut);
    connect(settings, &QAction::triggered, this, &MainWindow::openSettings);
    addAction(settings);
}

ContentView* MainWindow::contentView()
{
    if (!m_content) {
        m_content = new ContentView(m_model, m_clock, this);
        contentView()->setServiceConfigured(m_serviceConfigured);
        m_content->setOnboardingFilm(m_filmEngines);
        if (m_historyServices) {
            contentView()->setInputHistoryServices(*m_historyServices);
        }
        layout()->addWidget(m_content);
    }
    return m_content;
}

void MainWindow::setVisible(bool visible)
{
    if (visible) {
        // Made before the window maps, so that its first frame already shows the content.
        contentView();
    }
    QWidget::setVisible(visible);
}

SettingsWindow* MainWindow::settingsWindow()
{
    if (!m_settings) {
        m_settings = new SettingsWindow(m_model, m_clock, this);
    }
    return m_settings;
}

void MainWindow::setOnboardingFilm(MediaEngineFactory engines)
{
    m_filmEngines = std::move(engines);
    if (m_content) {
        m_content->setOnboardingFilm(m_filmEngines);
    }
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
    settingsWindow()->open();
}

void MainWindow::setInputHistoryServices(InputHistoryView::Services services)
{
    m_historyServices = std::move(services);
    if (m_content) {
        m_content->setInputHistoryServices(*m_historyServices);
    }
}
