#pragma once

#include <QScrollArea>

class AppModel;

// The settings window, 660 x 640, scrolling: the account view while nobody is signed in, the
// preferences while a user is, chosen each time the window is opened. Views that are not part of
// the program yet show their title alone.
class SettingsWindow : public QScrollArea
{
    Q_OBJECT
public:
    explicit SettingsWindow(AppModel& model, QWidget* parent = nullptr);

    // Builds the content for the model's user now and shows the window.
    void open();

private:
    AppModel& m_model;
};
