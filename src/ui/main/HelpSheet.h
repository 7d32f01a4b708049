#pragma once

#include <QDialog>

class ActionButton;
class AppModel;

// The help sheet of the main window: three usage tips and three ways onward (the product tour again,
// the voice-input setup guide, the contact page). Exactly 520 wide, as tall as its content; Escape
// closes it like "Close". The tour is off while a dictation or a translation session (paused
// included) runs; the guide only while a dictation or an active session does.
class HelpSheet : public QDialog
{
    Q_OBJECT
public:
    explicit HelpSheet(AppModel& model, QWidget* parent = nullptr);

    static constexpr int sheetWidth = 520;
    static constexpr int padding = 28;
    static constexpr int spacing = 20;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppModel& m_model;
    ActionButton* m_close;
    ActionButton* m_explore;
    ActionButton* m_setupGuide;
    ActionButton* m_contact;
};
