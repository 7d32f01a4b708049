#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "shell/DictationPanel.h"
#include "shell/PanelGeometry.h"
#include "shell/SubtitlePanel.h"
#include "ui/kit/Animation.h"
#include "ui/translation/MediaFullScreenController.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class AppModel;
class PasteboardLease;
class QAction;
class QMenu;
class QSettings;
class QSystemTrayIcon;
class SessionEvents;

// The application's delegate for the life of the process: it wires the central model, the update
// driver and the translation model to the windows once launching has finished, puts the tray item
// with its menu up, places the floating dictation bar and the subtitle panel, follows sleep, wake,
// screen changes and the activation of other applications, hides the main window instead of closing
// it, and lets the program end only after a live translation has been stopped.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    struct Dependencies
    {
        std::shared_ptr<Clock> clock;
        // The settings the subtitle panel's frames are kept in.
        std::shared_ptr<QSettings> settings;
        // The clipboard lease of text delivery, restored at exit.
        std::shared_ptr<PasteboardLease> lease;
        std::shared_ptr<SessionEvents> events;
        // Ends the event loop once termination is allowed.
        std::function<void()> exit;
    };

    // What a second start of the program hands over when it was given no address: come back.
    static constexpr QStringView reopenRequest = u"x-quibrel-reopen:";

    // Quitting never waits longer than this for the session to stop.
    static constexpr Clock::Duration terminationLimit = std::chrono::seconds(5);

    AppDelegate(AppModel& model, Dependencies dependencies, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Hands the main window over; the same window again changes nothing.
    void attach(QWidget* window);

    // The launch sequence: callbacks, the update driver, the tray item, the bar panel, the
    // observers, then the main window to the front and the bar placed.
    void applicationDidFinishLaunching();
    // Addresses the desktop opened with this program (a sign-in callback), in order.
    void openURLs(const QStringList& urls);
    // The program was started again: its window comes back.
    void reopen();

    // Asks to end the program: at once without a live translation, else after stopping it.
    void quit();
    // Quit was asked and the program has not ended yet.
    bool isTerminating() const { return m_terminating; }
    // The last steps before the program ends (once): the dictation is reset, the shortcut's key
    // grabs are released and the clipboard gets its content back; then the event loop ends.
    void applicationWillTerminate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tray menu's actions.
    void showApp();
    void toggleBar();
    void checkForUpdates();

    // Whether the user is busy (dictating, translating, or in an account operation): no update
    // starts then.
    bool updatesBusy() const;

    // The panel operations.
    void placeBar();
    // The frame the bar's motion gives at the kit's current time; where it stands once arrived.
    QRect barFrame() const;
    void updateSubtitlePanel();
    void keepSubtitlesOnScreen();
    void rememberSubtitleFrame();

    void buildStatusItem();
    void refreshUpdateMenuItem();
    void openWorkspacePage();
    void revealUpdates();
    void registerObservers();
    void watchScreen(class QScreen* screen);
    void screenParametersChanged();
    void menuTrackingEnded(quintptr menu);
    void willSleep();
    void applicationActivated(qint64 pid);
    void applicationBecameActive();
    void createBarPanel();
    // Moves the bar to `target`: on screen it glides there on the kit's frames (at once under the
    // kit's reduce motion), off screen it is put there.
    void moveBar(const QRect& target);
    // Sets the bar's frame for the kit's current frame time.
    void stepBar();
    void subtitlePanelMoved(bool dragging);
    void subtitlePanelResized();
    // Ends the program once the live session has stopped, or at the termination limit.
    void finishTermination();
    static QCoro::Task<void> stopTranslation(QPointer<AppDelegate> self);
    static QCoro::Task<void> terminateAtLimit(QPointer<AppDelegate> self, std::shared_ptr<Clock> clock,
                                              CancellationToken token);

    AppModel& m_model;
    Dependencies m_dependencies;
    QPointer<QWidget> m_window;
    QPointer<DictationPanel> m_panel;
    QPointer<SubtitlePanel> m_subtitlePanel;
    QPointer<MediaFullScreenController> m_fullScreen;
    std::optional<PanelGeometry::SubtitleLayout> m_subtitleLayout;
    std::map<PanelGeometry::SubtitleLayout, QRect> m_subtitleFrames;
    bool m_constrainingSubtitles = false;
    QSystemTrayIcon* m_trayIcon = nullptr;
    std::unique_ptr<QMenu> m_trayMenu;
    QPointer<QAction> m_updateMenuItem;
    // The bar's motion: from one frame to another, its progress eased from 0 to 1.
    QRect m_barFrom;
    QRect m_barTo;
    Animation m_barProgress{1.0};
    bool m_barMoving = false;
    bool m_terminating = false;
    // The wait for the termination limit, ended when the program ends before it.
    std::optional<CancellationSource> m_terminationLimit;
    bool m_terminated = false;
};
