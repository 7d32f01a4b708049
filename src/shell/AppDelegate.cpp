/*
 * Ties the application model to the desktop: launch, tray item, floating bar, subtitle panel and
 * an orderly end. Model, screen and session signals arrive here and lead to a few placement
 * methods, which work out a frame from the present state and apply it, so they can be called
 * repeatedly. The bar glides through a small animation state, while the subtitle panel keeps one
 * frame for each layout and a flag that silences its own move and resize signals. Quitting takes
 * one of several routes, which all meet in applicationWillTerminate(). The window is attached
 * before launching so that launching can show it.
 */
#include "shell/AppDelegate.h"

#include "dictation/AppModel.h"
#include "dictation/AppModelEngines.h"
#include "dictation/GlobalShortcut.h"
#include "dictation/PasteboardLease.h"
#include "dictation/SidebarPages.h"
#include "dictation/TextDelivery.h"
#include "platform/SessionEvents.h"
#include "platform/linux/X11WindowTraits.h"
#include "service/MacProviderSignIn.h"
#include "shell/DictationPanel.h"
#include "shell/SubtitlePanel.h"
#include "translation/TranslationModel.h"
#include "ui/dictation/FirstClickHostingView.h"
#include "ui/dictation/FloatingBar.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/Symbols.h"
#include "ui/translation/FloatingSubtitles.h"
#include "ui/translation/MediaFullScreenController.h"
#include "updates/AppUpdates.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

using Layout = PanelGeometry::SubtitleLayout;

namespace {

// The tray's symbol, drawn from the symbol set in one colour that the tray may recolour.
QIcon trayIconImage()
{
    QIcon icon;
    // Each size is painted on its own, so the tray can pick a sharp pixmap rather than scale one.
    // The symbol takes 85 % of the side, for example 20.4 of 24 pixels, which leaves a margin
    // around it.
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        Symbols::paint(painter, QRectF(0, 0, size, size), "waveform"_symbol, size * 0.85, QColor(32, 32, 36));
        painter.end();
        icon.addPixmap(pixmap);
    }
    // As a mask, only the shape counts where the platform supports it; the dark grey is what shows
    // elsewhere.
    icon.setIsMask(true);
    return icon;
}

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    return areas;
}

// Empty when there is no primary screen, so the caller has to cope with a missing area rather than
// a null pointer.
std::optional<QRect> mainScreenArea()
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        return screen->availableGeometry();
    }
    return std::nullopt;
}

} // namespace

AppDelegate::AppDelegate(AppModel& model, Dependencies dependencies, QObject* parent)
    : QObject(parent), m_model(model), m_dependencies(std::move(dependencies))
{
    // Without an exit of the caller's own, ending the program means leaving Qt's event loop. After
    // this the function can be called without a check.
    if (!m_dependencies.exit) {
        m_dependencies.exit = [] { QCoreApplication::quit(); };
    }
    // The program keeps running with its tray item when its last window is hidden.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        application->setQuitOnLastWindowClosed(false);
    }
}

// Both panels are created without a parent, so no QObject tree deletes them. The pointers are
// guarded: a panel that was never made, or is already gone, reads as null, and deleting null does
// nothing.
AppDelegate::~AppDelegate()
{
    delete m_panel;
    delete m_subtitlePanel;
}

void AppDelegate::attach(QWidget* window)
{
    if (m_window == window) {
        return;
    }
    // The old window must lose the filter, or its later events would still reach eventFilter().
    if (m_window != nullptr) {
        m_window->removeEventFilter(this);
    }
    m_window = window;
    if (window != nullptr) {
        window->installEventFilter(this);
    }
    // The full-screen controller is made during launching. A window attached earlier is handed to
    // it there, a later one here.
    if (m_fullScreen) {
        m_fullScreen->setMainWindow(window);
    }
}

void AppDelegate::applicationDidFinishLaunching()
{
    connect(&m_model, &AppModel::windowRequested, this, &AppDelegate::showApp);
    connect(&m_model, &AppModel::presentationChanged, this, &AppDelegate::placeBar);

    AppUpdates& updates = m_model.updates();
    // Connected before start(), so that a request raised while the updater starts is not lost.
    connect(&updates, &AppUpdates::revealRequested, this, &AppDelegate::revealUpdates);
    updates.start(true);

    buildStatusItem();
    // Queued, so the menu text is refreshed from the event loop, after the code that raised the
    // change has returned. The menu item already exists by then.
    connect(&updates, &AppUpdates::changed, this, &AppDelegate::refreshUpdateMenuItem, Qt::QueuedConnection);

    TranslationModel& translations = m_model.translations();
    connect(translations.presentation(), &TranslationPresentation::overlayUpdated, this,
            &AppDelegate::updateSubtitlePanel);
    connect(translations.presentation(), &TranslationPresentation::workspaceRequested, this,
            &AppDelegate::openWorkspacePage);
    // A change of mode or file while the panel is out changes its layout as a change of video does.
    connect(&translations, &TranslationModel::usesMiniPlayerChanged, this, [this] {
        // A change of mode alone must not create the panel; updateSubtitlePanel() would do so when
        // there is none.
        if (m_subtitlePanel != nullptr) {
            updateSubtitlePanel();
        }
    });
    if (!m_fullScreen) {
        m_fullScreen = new MediaFullScreenController(this);
        m_fullScreen->setMainWindow(m_window);
    }
    connect(translations.presentation(), &TranslationPresentation::fullScreenUpdated, this, [this] {
        if (m_fullScreen) {
            m_fullScreen->update(&m_model.translations());
        }
    });

    // placeBar() returns early while there is no panel, so presentation changes before this point
    // do no harm. The call at the end of launching then places the bar for the first time.
    createBarPanel();
    registerObservers();

    if (m_window != nullptr) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    auto permissions = m_model.refreshPermissions();
    Q_UNUSED(permissions);
    placeBar();
}

void AppDelegate::openURLs(const QStringList& urls)
{
    for (const QString& url : urls) {
        AppModelEngines(m_model).providerLogin().handleOpenURL(url);
    }
}

void AppDelegate::reopen()
{
    showApp();
}

void AppDelegate::showApp()
{
    if (m_window != nullptr) {
        m_window->show();
        // Only the minimised flag is cleared. A window that was maximised and then minimised comes
        // back maximised, not at its normal size.
        m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        m_window->raise();
        m_window->activateWindow();
        // A provider's sign-in asks for the window first and then presents over it; its native
        // window exists once it has been shown.
        m_model.account()->authenticationWindow = m_window->windowHandle();
    }
    auto permissions = m_model.refreshPermissions();
    Q_UNUSED(permissions);
}

void AppDelegate::toggleBar()
{
    m_model.bar()->setShowBar(!m_model.bar()->showBar());
}

void AppDelegate::checkForUpdates()
{
    AppUpdates& updates = m_model.updates();
    // The same menu item serves both purposes: with a version on offer and no work under way it
    // installs, otherwise it checks. refreshUpdateMenuItem() words the item from the same two
    // values.
    if (updates.availableVersion().has_value() && !updates.isWorking()) {
        updates.installUpdate();
    } else {
        updates.checkForUpdates();
    }
}

void AppDelegate::quit()
{
    if (m_terminating) {
        return;
    }
    // Set before anything else, so that a second request does nothing while a stop is awaited, and
    // so that eventFilter() no longer turns a close of the main window into hiding it.
    m_terminating = true;
    if (!m_model.translations().isActive()) {
        applicationWillTerminate();
        return;
    }
    finishTermination();
}

void AppDelegate::finishTermination()
{
    // A stop that never ends holds the exit no longer than the limit. The wait starts first, so that
    // a stop that ends at once also ends it.
    CancellationSource limit;
    // Kept in a member so that applicationWillTerminate() can end the wait when the program ends
    // earlier.
    m_terminationLimit = limit;
    auto waiting = terminateAtLimit(QPointer<AppDelegate>(this), m_dependencies.clock, limit.token());
    Q_UNUSED(waiting);

    TranslationModel& translations = m_model.translations();
    // In this state a stop is already running, so a second one is not started; only the change of
    // state is awaited. The time limit above covers both branches.
    if (translations.state() == TranslationModel::State::stopping) {
        // Someone else is stopping the session: the program ends when it leaves that state.
        connect(&translations, &TranslationModel::stateChanged, this, [this] {
            if (m_model.translations().state() != TranslationModel::State::stopping) {
                applicationWillTerminate();
            }
        });
    } else {
        // Stop it without pausing; the program ends when the stop has.
        auto stopping = stopTranslation(QPointer<AppDelegate>(this));
        Q_UNUSED(stopping);
    }
}

// Static, with its arguments held by value, because the coroutine outlives the call that started
// it and may outlive the delegate. The guarded pointer is therefore tested again after the wait.
QCoro::Task<void> AppDelegate::terminateAtLimit(QPointer<AppDelegate> self, std::shared_ptr<Clock> clock,
                                                CancellationToken token)
{
    try {
        auto waiting = clock->sleepFor(terminationLimit, token);
        co_await waiting;
    } catch (...) {
        // Cancelled: the program has ended already. Any other interruption ends it as the full wait does.
    }
    // A cancelled token means that applicationWillTerminate() has run already, so it is not called
    // again from here.
    if (self && !token.isCancelled()) {
        self->applicationWillTerminate();
    }
}

QCoro::Task<void> AppDelegate::stopTranslation(QPointer<AppDelegate> self)
{
    if (!self) {
        co_return;
    }
    try {
        auto stop = self->m_model.translations().stop(false);
        co_await stop;
    } catch (...) {
        // However the stop ended, the program ends.
    }
    // The delegate may have been destroyed during the stop, so the pointer is tested a second
    // time. If the time limit came first, the call returns at once.
    if (self) {
        self->applicationWillTerminate();
    }
}

// Reached from quit(), from the end of a stop, from a change of state and from the time limit.
// Whichever comes first does the work; m_terminated makes the others return.
void AppDelegate::applicationWillTerminate()
{
    if (m_terminated) {
        return;
    }
    m_terminated = true;
    // The member is emptied before cancel() is called, so code that the cancellation resumes
    // already finds no limit in place.
    if (m_terminationLimit) {
        // The wait for the limit ends with the program, not five seconds later.
        std::exchange(m_terminationLimit, std::nullopt)->cancel();
    }
    m_model.dictation()->resetDictation();
    AppModelEngines(m_model).shortcut().stop();
    if (m_dependencies.lease) {
        m_dependencies.lease->restore();
    }
    if (m_trayIcon != nullptr) {
        m_trayIcon->hide();
    }
    // Comes last: the dictation, the shortcut, the clipboard and the tray icon are dealt with
    // while the program is still whole.
    m_dependencies.exit();
}

bool AppDelegate::updatesBusy() const
{
    return m_model.updates().busy();
}

void AppDelegate::buildStatusItem()
{
    m_trayMenu = std::make_unique<QMenu>();
    m_trayMenu->setObjectName(QStringLiteral("trayMenu"));

    QAction* open = m_trayMenu->addAction(tr("Open Quibrel"), this, &AppDelegate::showApp);
    open->setObjectName(QStringLiteral("openQuibrelAction"));
    QAction* bar = m_trayMenu->addAction(tr("Show / hide floating bar"), this, &AppDelegate::toggleBar);
    bar->setObjectName(QStringLiteral("toggleBarAction"));
    m_trayMenu->addSeparator();
    QAction* update = m_trayMenu->addAction(tr("Check for Updates…"), this, &AppDelegate::checkForUpdates);
    update->setObjectName(QStringLiteral("checkForUpdatesAction"));
    // Kept because its text changes with the state of the updates.
    m_updateMenuItem = update;
    QAction* quitItem = m_trayMenu->addAction(tr("Quit Quibrel"), this, &AppDelegate::quit);
    quitItem->setObjectName(QStringLiteral("quitAction"));
    quitItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    m_trayIcon = new QSystemTrayIcon(trayIconImage(), this);
    m_trayIcon->setObjectName(QStringLiteral("trayIcon"));
    m_trayIcon->setToolTip(QStringLiteral("Quibrel"));
    // The tray icon does not take ownership of its menu, which is why the menu is held by
    // m_trayMenu.
    m_trayIcon->setContextMenu(m_trayMenu.get());
    // A click on the item itself opens the window, as the menu's first item does.
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as the context click that opens the menu, must not bring the window
        // up as well.
        if (reason == QSystemTrayIcon::Trigger) {
            showApp();
        }
    });
    m_trayIcon->show();
}

void AppDelegate::refreshUpdateMenuItem()
{
    if (m_updateMenuItem == nullptr) {
        return;
    }
    const AppUpdates& updates = m_model.updates();
    // Work in progress is tested first: during a download a version is usually on offer too, and
    // the progress text should win.
    if (updates.isWorking()) {
        m_updateMenuItem->setText(updates.statusText());
    } else if (updates.availableVersion().has_value()) {
        m_updateMenuItem->setText(updates.actionTitle());
    } else {
        m_updateMenuItem->setText(tr("Check for Updates…"));
    }
}

void AppDelegate::revealUpdates()
{
    m_model.setPage(AppModel::Page::settings);
    showApp();
}

void AppDelegate::openWorkspacePage()
{
    m_model.setPage(SidebarPages::page(m_model.translations().mode()));
    showApp();
}

void AppDelegate::registerObservers()
{
    // Menus: their opening and closing keep the floating bar open while one of its menus is up.
    qApp->installEventFilter(this);

    for (QScreen* screen : QGuiApplication::screens()) {
        watchScreen(screen);
    }
    // A screen plugged in later needs its own connections, since the loop above saw only those
    // present at launch.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        screenParametersChanged();
    });
    // Queued, so the panels are placed again only after the code that announces the removal has
    // finished with it.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &AppDelegate::screenParametersChanged,
            Qt::QueuedConnection);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            applicationBecameActive();
        }
    });

    // Session events are optional; without them sleep, wake and the activation of other programs
    // are simply not followed.
    if (SessionEvents* events = m_dependencies.events.get()) {
        connect(events, &SessionEvents::didWake, this, [this] {
            auto permissions = m_model.refreshPermissions();
            Q_UNUSED(permissions);
        });
        connect(events, &SessionEvents::willSleep, this, &AppDelegate::willSleep);
        connect(events, &SessionEvents::applicationActivated, this, &AppDelegate::applicationActivated);
    }
}

void AppDelegate::watchScreen(QScreen* screen)
{
    // The usable area can change while the screen's size stays the same, for example when a
    // desktop panel appears, so both signals are followed.
    connect(screen, &QScreen::availableGeometryChanged, this, &AppDelegate::screenParametersChanged);
    connect(screen, &QScreen::geometryChanged, this, &AppDelegate::screenParametersChanged);
}

void AppDelegate::screenParametersChanged()
{
    placeBar();
    keepSubtitlesOnScreen();
}

void AppDelegate::applicationBecameActive()
{
    auto permissions = m_model.refreshPermissions();
    Q_UNUSED(permissions);
    auto capabilities = m_model.preferences()->refreshCapabilities();
    Q_UNUSED(capabilities);
}

void AppDelegate::menuTrackingEnded(quintptr menu)
{
    // False means there is nothing to settle yet, and the hover state stays as it is.
    if (!m_model.bar()->barMenuClosed(menu)) {
        return;
    }
    // The model keeps no other list: with the last bar menu closed, the pointer decides.
    m_model.bar()->setBarHovered(m_panel != nullptr && m_panel->isVisible() &&
                                 m_panel->geometry().contains(QCursor::pos()));
}

void AppDelegate::willSleep()
{
    // The dictation is reset at once, whereas the stop of the translation is only started: sleep
    // is not held up for it.
    m_model.dictation()->resetDictation();
    auto stopping = m_model.translations().stop(false);
    Q_UNUSED(stopping);
}

void AppDelegate::applicationActivated(qint64 pid)
{
    // Nothing is asked of other programs while no user is signed in, and this program's own
    // activation is left out.
    if (!m_model.account()->userID().has_value() || pid == QCoreApplication::applicationPid()) {
        return;
    }
    FocusedElementReader::Application application;
    application.pid = pid;
    auto request = AppModelEngines(m_model).delivery().enableAccessibilityTree(application);
    Q_UNUSED(request);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // This filter sits on the main window and, after launching, on the whole application, so it
    // sees events of every object and must compare the watched one. Returning true ends the
    // delivery, so the window never handles the close itself.
    if (type == QEvent::Close && watched == m_window && !m_terminating) {
        // The main window's close button hides it; the program stays with its tray item.
        m_window->hide();
        event->ignore();
        return true;
    }
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        // Every QMenu of the program is reported, not just the bar's. Its address serves only as
        // an identity, to match an opening with its closing.
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            if (type == QEvent::Show) {
                m_model.bar()->barMenuOpened(quintptr(menu));
            } else {
                menuTrackingEnded(quintptr(menu));
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// The dictation bar.

void AppDelegate::createBarPanel()
{
    m_panel = new DictationPanel();
    // Gives the panel its size from the start; its place comes from placeBar().
    m_panel->setGeometry(
        QRect(QPoint(0, 0), PanelGeometry::barSize(m_model.dictation()->phase(), m_model.bar()->barCollapsed())));
    auto* bar = new FloatingBar(&m_model);
    const QPointer<AppDelegate> self(this);
    // The callback holds a guarded pointer, so a quit chosen on the bar after the delegate has
    // gone does nothing.
    bar->quit = [self] {
        if (self) {
            self->quit();
        }
    };
    // The host reports the pointer over the whole bar, its controls included, and cuts the panel to
    // the bar's shape where no compositor shows its transparent parts through.
    auto* host = new FirstClickHostingView(bar);
    host->setShape([bar](const QSize& size) { return bar->shape(size); });
    host->setSeeThrough([] { return X11WindowTraits::compositing(); });
    connect(bar, &FloatingBar::shapeChanged, host, &FirstClickHostingView::refreshShape);
    m_panel->setContent(host);
    const QPointer<AppModel> model(&m_model);
    connect(host, &FirstClickHostingView::hoverChanged, &m_model, [model](bool hovering) {
        if (model) {
            model->bar()->setBarHovered(hovering);
        }
    });
}

void AppDelegate::placeBar()
{
    if (m_panel == nullptr) {
        return;
    }
    // A visible bar stays on the screen it is on, provided that its frame still touches that
    // screen. Otherwise it goes to the screen under the pointer, and failing that to the primary
    // one. With no screen at all the frame is left alone, but showing and hiding still follow.
    QScreen* screen = nullptr;
    if (m_panel->isVisible() && m_panel->screen() != nullptr &&
        m_panel->screen()->geometry().intersects(m_panel->geometry())) {
        screen = m_panel->screen();
    }
    if (screen == nullptr) {
        screen = QGuiApplication::screenAt(QCursor::pos());
    }
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen != nullptr) {
        const QSize size = PanelGeometry::barSize(m_model.dictation()->phase(), m_model.bar()->barCollapsed());
        const QRect target = PanelGeometry::barFrame(screen->availableGeometry(), size);
        // A glide already under way to the same frame goes on.
        if (m_panel->geometry() != target && !(m_barMoving && m_barTo == target)) {
            moveBar(target);
        }
    }

    // The frame is settled before the panel is shown. As moveBar() gives a hidden panel no
    // duration, the bar appears in place instead of gliding in.
    if (m_model.bar()->barVisible()) {
        if (!m_panel->isVisible()) {
            m_panel->show();
        }
        m_panel->raise();
    } else if (m_panel->isVisible()) {
        m_panel->hide();
    }
}

void AppDelegate::moveBar(const QRect& target)
{
    KitEnvironment& kit = KitEnvironment::current();
    // The start is where the panel stands now, not the previous target. A glide redirected halfway
    // therefore turns from its present position without a jump.
    m_barFrom = m_panel->geometry();
    m_barTo = target;
    m_barProgress.jump(0);
    m_barMoving = true;
    const Clock::Duration duration =
        m_panel->isVisible() ? std::chrono::milliseconds(PanelGeometry::barAnimationMilliseconds) : Clock::Duration{0};
    // The connection is made at every move and stays; the unique type keeps a second move from
    // running stepBar() twice for each frame.
    connect(&kit.ticker(), &FrameTicker::frame, this, &AppDelegate::stepBar, Qt::UniqueConnection);
    kit.animate(m_panel, m_barProgress, 1.0, duration, Easing::easeInOut);
    // Stepped once right away, so that a move without duration need not wait for the next frame.
    stepBar();
}

QRect AppDelegate::barFrame() const
{
    // Each edge value is interpolated and rounded separately. From x 100 to 300 at a progress of
    // 0.25 gives 150; from width 200 to 120 at 0.5 gives 160. At 1 the result is exactly the
    // target, with no rounding left over.
    const double t = m_barProgress.value(KitEnvironment::current().now());
    const auto mix = [t](int a, int b) { return a + int(std::lround((b - a) * t)); };
    return {mix(m_barFrom.x(), m_barTo.x()), mix(m_barFrom.y(), m_barTo.y()), mix(m_barFrom.width(), m_barTo.width()),
            mix(m_barFrom.height(), m_barTo.height())};
}

void AppDelegate::stepBar()
{
    if (m_panel == nullptr || !m_barMoving) {
        return;
    }
    // Decided before the frame is set, so the step that reaches 1 still puts the panel at its
    // target. Later ticks return at the test above.
    m_barMoving = m_barProgress.value(KitEnvironment::current().now()) < 1.0;
    const QRect frame = barFrame();
    if (m_panel->geometry() != frame) {
        m_panel->setGeometry(frame);
    }
}

// The subtitle panel.

void AppDelegate::updateSubtitlePanel()
{
    TranslationModel& translations = m_model.translations();
    // The same test as the content's choice between the mini player and the subtitles.
    const Layout layout = translations.usesMiniPlayer() ? Layout::miniPlayer : Layout::subtitles;
    // Made at the first use and kept from then on; hiding does not destroy it.
    if (m_subtitlePanel == nullptr) {
        m_subtitlePanel = new SubtitlePanel();
        forceAppearance(m_subtitlePanel, Appearance::dark);
        m_subtitlePanel->setContent(new FloatingSubtitles(&translations));
        m_subtitlePanel->setGeometry(0, 0, 560, 300);
        // Connected after the first geometry, so the provisional 560 by 300 is neither corrected
        // nor saved as the user's choice.
        connect(m_subtitlePanel, &SubtitlePanel::moved, this, &AppDelegate::subtitlePanelMoved);
        connect(m_subtitlePanel, &SubtitlePanel::resized, this, &AppDelegate::subtitlePanelResized);
    }
    m_subtitlePanel->setWindowTitle(PanelGeometry::title(layout));

    if (m_subtitleLayout != layout) {
        // The minimum comes before the frame, because Qt enlarges a smaller geometry to fit it.
        m_subtitlePanel->setMinimumSize(PanelGeometry::minimumSize(layout));
        std::optional<QRect> frame;
        if (m_dependencies.settings) {
            frame = PanelGeometry::frameFromText(
                m_dependencies.settings->value(PanelGeometry::frameKey(layout)).toString());
        }
        const QList<QRect> areas = availableAreas();
        // Touching any screen is enough to accept the saved frame; keepSubtitlesOnScreen() can
        // correct the rest. A frame starting at x 2000, saved on a second screen, misses a single
        // screen 1920 wide and is replaced by the default.
        const bool onScreen = frame.has_value() && std::ranges::any_of(areas, [&frame](const QRect& area) {
                                  return area.intersects(*frame);
                              });
        if (!onScreen) {
            frame = PanelGeometry::defaultSubtitleFrame(layout, mainScreenArea());
        }
        // Setting the geometry can raise the moved and resized signals at once. The flag makes
        // their handlers return, so a frame placed by the program is not stored as one chosen by
        // the user.
        m_constrainingSubtitles = true;
        m_subtitlePanel->setGeometry(*frame);
        m_constrainingSubtitles = false;
        // Read back from the panel rather than copied from the request, as the minimum size may
        // have changed it.
        m_subtitleFrames[layout] = m_subtitlePanel->geometry();
        m_subtitleLayout = layout;
    }

    if (translations.presentation()->overlayVisible()) {
        if (!m_subtitlePanel->isVisible()) {
            // A hidden panel returns to the last frame known for this layout before it is
            // corrected and shown.
            const auto kept = m_subtitleFrames.find(layout);
            if (kept != m_subtitleFrames.end()) {
                m_constrainingSubtitles = true;
                m_subtitlePanel->setGeometry(kept->second);
                m_constrainingSubtitles = false;
            }
        }
        keepSubtitlesOnScreen();
        m_subtitlePanel->show();
        m_subtitlePanel->raise();
    } else if (m_subtitlePanel->isVisible()) {
        // Must come before hide(): rememberSubtitleFrame() ignores a panel that is not visible.
        rememberSubtitleFrame();
        m_subtitlePanel->hide();
    }
}

void AppDelegate::keepSubtitlesOnScreen()
{
    if (m_constrainingSubtitles || m_subtitlePanel == nullptr) {
        return;
    }
    const QRect frame = m_subtitlePanel->geometry();
    // The pointer and the state of the left button go into the choice of the area, since the user
    // may be dragging the panel at this moment. Without an area the panel stays where it is.
    const auto area = PanelGeometry::subtitleArea(availableAreas(), frame, QCursor::pos(),
                                                  QApplication::mouseButtons().testFlag(Qt::LeftButton));
    if (!area) {
        return;
    }
    const QRect kept = PanelGeometry::keptInside(frame, *area);
    if (kept == frame) {
        return;
    }
    // Without the flag this change would come back through subtitlePanelMoved() and enter the
    // method again.
    m_constrainingSubtitles = true;
    m_subtitlePanel->setGeometry(kept);
    m_constrainingSubtitles = false;
}

void AppDelegate::rememberSubtitleFrame()
{
    if (m_subtitlePanel == nullptr || !m_subtitlePanel->isVisible() || !m_subtitleLayout) {
        return;
    }
    const QRect frame = m_subtitlePanel->geometry();
    // The map serves this run, the settings a later one. Without settings the frame is remembered
    // only until the program ends.
    m_subtitleFrames[*m_subtitleLayout] = frame;
    if (m_dependencies.settings) {
        m_dependencies.settings->setValue(PanelGeometry::frameKey(*m_subtitleLayout), PanelGeometry::frameText(frame));
    }
}

void AppDelegate::subtitlePanelMoved(bool dragging)
{
    if (m_constrainingSubtitles) {
        return;
    }
    keepSubtitlesOnScreen();
    // Only a drag expresses a choice of place, so other moves are corrected but not saved. The
    // correction comes first, so the frame saved is the one the panel ended up with.
    if (dragging) {
        rememberSubtitleFrame();
    }
}

void AppDelegate::subtitlePanelResized()
{
    if (m_constrainingSubtitles) {
        return;
    }
    // Corrected first, then saved as in a drag; here there is no test for dragging, so a resize
    // outside the program's own placing is kept.
    keepSubtitlesOnScreen();
    rememberSubtitleFrame();
}
