/*
 * Builds, shows and tears down a separate top-level window according to the presentation's
 * full-screen flag. update reads the flag: true builds the window if there is none, false takes an
 * open one out of full screen. close is reached from update, from the window's close event and
 * from a state change out of full screen, the last two caught by the event filter. close empties
 * m_window before anything else, so a nested call finds no window to close twice.
 */
#include "ui/translation/MediaFullScreenController.h"

#include "translation/TranslationModel.h"
#include "ui/translation/FullScreenMediaView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindowStateChangeEvent>

MediaFullScreenController::MediaFullScreenController(QObject* parent) : QObject(parent) {}

MediaFullScreenController::~MediaFullScreenController()
{
    // The window has no parent, so it is deleted here. The filter goes first, or events sent
    // during the deletion would still run close.
    if (m_window) {
        m_window->removeEventFilter(this);
        delete m_window;
    }
}

QString MediaFullScreenController::title(const TranslationModel& model)
{
    const std::optional<QUrl>& file = model.fileURL();
    return file ? file->fileName() : QStringLiteral("Quibrel");
}

void MediaFullScreenController::update(TranslationModel* model)
{
    // Stored even when null: a later close then has no flag to write back.
    m_model = model;
    if (model == nullptr) {
        return;
    }
    if (model->presentation()->fullScreenPresented()) {
        if (m_window) {
            return;
        }
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("full-screen-window"));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // The title is shown as it stands: "[*]" is the window's modified mark unless doubled.
        window->setWindowTitle(title(*model).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
        auto* content = new QVBoxLayout(window);
        content->setContentsMargins(0, 0, 0, 0);
        content->addWidget(new FullScreenMediaView(model, window));
        QScreen* screen = m_mainWindow ? m_mainWindow->screen() : QGuiApplication::primaryScreen();
        // moveCenter keeps the size: an available area of 1920 × 1040 at the origin has its centre
        // at (959, 519), which puts the frame at (460, 170).
        QRect frame(0, 0, windowWidth, windowHeight);
        if (screen != nullptr) {
            window->setScreen(screen);
            frame.moveCenter(screen->availableGeometry().center());
        }
        window->setGeometry(frame);
        window->installEventFilter(this);
        // Set before the window is shown, because the filter ignores events of a window that is
        // not m_window.
        m_window = window;
        // Shown straight into full screen: the window manager maps it full screen at once, with no
        // ordinary window in between that would read as leaving full screen.
        window->showFullScreen();
        window->raise();
        window->activateWindow();
        return;
    }
    if (!m_window) {
        return;
    }
    if (m_window->windowState() & Qt::WindowFullScreen) {
        // Leaving full screen closes the window once the state has changed (eventFilter).
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowFullScreen);
        // The state change can be delivered inside setWindowState; the filter has then closed the
        // window and m_window is null. A window still in full screen is left to the filter.
        if (!m_window || (m_window->windowState() & Qt::WindowFullScreen)) {
            return;
        }
    }
    close();
}

void MediaFullScreenController::close()
{
    QPointer<QWidget> window = m_window;
    m_window = nullptr;
    if (window) {
        // Its own closing must not call back in here.
        window->removeEventFilter(this);
        window->hide();
        // Deleted later, since close can run inside the delivery of one of the window's own
        // events.
        window->deleteLater();
        emit closed();
    }
    // When update brought the closing about, the flag is already false and is not written again.
    if (m_model && m_model->presentation()->fullScreenPresented()) {
        m_model->presentation()->setFullScreen(false);
    }
}

bool MediaFullScreenController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Close) {
            close();
            // False lets the close event go on to the window itself.
            return false;
        }
        if (event->type() == QEvent::WindowStateChange) {
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            const bool wasFullScreen = change->oldState() & Qt::WindowFullScreen;
            // The old state matters: a change such as minimising an ordinary window must not count
            // as leaving full screen.
            if (wasFullScreen && !(m_window->windowState() & Qt::WindowFullScreen)) {
                close();
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
