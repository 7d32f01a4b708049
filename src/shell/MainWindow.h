#pragma once

#include "core/Clock.h"
#include "platform/MediaEngine.h"
#include "ui/dictation/InputHistoryView.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppModel;
class ContentView;
class SettingsWindow;

// The main window: at least 850 x 640, first opened at 1000 x 730 in the middle of the screen. Its
// content is the ContentView, which chooses between the product tour, the sign-in screen, the
// voice-input guide and the two columns of sidebar and page. The window exists from launch; its
// content, and the settings window, are made when first shown or asked for, so that the launch
// sequence (the tray item first) does not wait for the first screen's text and layout.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize{850, 640};
    static constexpr QSize defaultSize{1000, 730};

    // `serviceConfigured`: the build or the user named a service; without one the account page says
    // so rather than letting every request fail. The guide's permission refresh runs on `clock`.
    MainWindow(AppModel& model, std::shared_ptr<Clock> clock, bool serviceConfigured = true, QWidget* parent = nullptr);

    // The frame of a first opening: the default size centred on the primary screen's available area.
    void placeCentred();

    void setVisible(bool visible) override;

    // What the input history page needs, from the composition root; without it that page shows
    // nothing but its header.
    void setInputHistoryServices(InputHistoryView::Services services);

    // What plays the onboarding film in the tour's media demos, from the composition root; without
    // it the demos show the film's poster.
    void setOnboardingFilm(MediaEngineFactory engines);

private:
    // The content, made by the first call.
    ContentView* contentView();
    // The settings window, opened with the desktop's preferences shortcut (Ctrl+,).
    SettingsWindow* settingsWindow();
    void openSettings();

    AppModel& m_model;
    std::shared_ptr<Clock> m_clock;
    bool m_serviceConfigured;
    // Handed to the content when it is made.
    MediaEngineFactory m_filmEngines;
    std::optional<InputHistoryView::Services> m_historyServices;
    ContentView* m_content = nullptr;
    SettingsWindow* m_settings = nullptr;
};
