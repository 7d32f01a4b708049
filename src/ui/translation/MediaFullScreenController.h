#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class FullScreenMediaView;
class TranslationModel;

// Owns the full-screen media window and keeps it in step with the model's full-screen flag: the flag
// turning true opens a 1000 × 700 window centred on the main window's screen and puts it into full
// screen; turning false leaves full screen, which closes the window. The window going away by any
// other road (its close button, the window manager leaving full screen or refusing to enter it, which
// X11 reports alike as the window's state leaving full screen) closes it as well and writes the flag
// back to false. The window never stays open as an ordinary window.
//
// The shell makes one controller for the life of the process and calls update whenever the model's
// presentation announces fullScreenUpdated. The model is held weakly.
class MediaFullScreenController : public QObject
{
    Q_OBJECT
public:
    explicit MediaFullScreenController(QObject* parent = nullptr);
    ~MediaFullScreenController() override;

    // The window whose screen the full-screen window opens on; none: the primary screen.
    void setMainWindow(QWidget* window) { m_mainWindow = window; }

    // Follows the flag of the model's presentation (on its fullScreenUpdated).
    void update(TranslationModel* model);

    // The window's title: the file's name as it stands, or "Quibrel" without a file.
    static QString title(const TranslationModel& model);

    static constexpr int windowWidth = 1000;
    static constexpr int windowHeight = 700;

signals:
    // close took a window away.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Closes the window, if there is one, and writes the flag back to false.
    void close();

    QPointer<QWidget> m_window;
    QPointer<TranslationModel> m_model;
    QPointer<QWidget> m_mainWindow;
};
