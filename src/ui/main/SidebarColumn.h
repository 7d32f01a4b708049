#pragma once

#include "dictation/AppModel.h"

#include <QList>
#include <QWidget>

class PlainToolButton;
class QAction;
class QMenu;
class SidebarAccountMenu;
class SidebarRow;
class UpdateReminder;

// The first column of the main window: the logo and name, the page rows (real-time, keyboard,
// cross-app and local video translation, then the history) and a footer with "Finish setup" while
// voice input is not ready, the update reminder while an update is under way, and the account menu.
// Every row and entry acts on the model; the highlight follows the model's page, the voice-input
// pages reading as the keyboard row. Between 220 and 280 wide.
class SidebarColumn : public QWidget
{
    Q_OBJECT
public:
    explicit SidebarColumn(AppModel& model, QWidget* parent = nullptr);

    static constexpr int minimumColumnWidth = 220;
    static constexpr int idealColumnWidth = 240;
    static constexpr int maximumColumnWidth = 280;

signals:
    // "Help" was chosen from the account menu.
    void helpRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rowClicked(AppModel::Page page);
    void refresh();

    AppModel& m_model;
    // The rows in their order.
    QList<SidebarRow*> m_rows;
    PlainToolButton* m_finishSetup;
    UpdateReminder* m_updates;
    SidebarAccountMenu* m_account;
    QMenu* m_menu;
    QAction* m_explore = nullptr;
};
