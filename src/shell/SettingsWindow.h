#pragma once

#include "core/Clock.h"

#include <QScrollArea>

#include <memory>

class AppModel;

// The settings window, 660 x 640, scrolling: the account view while nobody is signed in, the
// preferences while a user is, padded 28, chosen each time the window is opened.
class SettingsWindow : public QScrollArea
{
    Q_OBJECT
public:
    SettingsWindow(AppModel& model, std::shared_ptr<Clock> clock, QWidget* parent = nullptr);

    // Builds the content for the model's user now and shows the window.
    void open();

    static constexpr int padding = 28;

private:
    AppModel& m_model;
    std::shared_ptr<Clock> m_clock;
};
