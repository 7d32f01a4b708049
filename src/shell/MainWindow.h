#pragma once

#include <QWidget>

class AppModel;
class QLabel;
class SettingsWindow;

// The main window: at least 850 x 640, first opened at 1000 x 730 in the middle of the screen. It
// shows the model's current page; pages whose views are not part of the program yet show their
// title alone.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize{850, 640};
    static constexpr QSize defaultSize{1000, 730};

    // `serviceConfigured`: the build or the user named a service; without one the account page says
    // so rather than letting every request fail.
    explicit MainWindow(AppModel& model, bool serviceConfigured = true, QWidget* parent = nullptr);

    // The frame of a first opening: the default size centred on the primary screen's available area.
    void placeCentred();
    // The settings window, opened with the desktop's preferences shortcut (Ctrl+,).
    SettingsWindow* settingsWindow() const { return m_settings; }
    void openSettings();

private:
    void showPage();

    AppModel& m_model;
    bool m_serviceConfigured;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    SettingsWindow* m_settings = nullptr;
};
