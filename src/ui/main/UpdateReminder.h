#pragma once

#include <QPointer>
#include <QWidget>

class AppUpdates;
class InlineUpdateProgress;
class KitLabel;
class QVBoxLayout;
class WrappingLabel;
class UpdateInstallButton;

// A compact update card for the account menu and the account view, shown only while there is
// something to say: the running progress, or the status (two lines at most) with the install
// button, on a faint accent background. With `showCompletion` it gives a check's plain answer as a
// line of text ("You're up to date", or why a build without a feed has no updates); otherwise it
// shows nothing then.
class UpdateReminder : public QWidget
{
    Q_OBJECT
public:
    UpdateReminder(AppUpdates* updates, bool showCompletion, QWidget* parent = nullptr);

    void setBusy(bool busy);
    // Whether it shows anything now.
    bool isShowingSomething() const;

    static constexpr int statusLines = 2;

private:
    void refresh();

    QPointer<AppUpdates> m_updates;
    bool m_showCompletion;
    bool m_busy = false;
    QWidget* m_card;
    QVBoxLayout* m_around;
    InlineUpdateProgress* m_progress;
    WrappingLabel* m_status;
    UpdateInstallButton* m_install;
    KitLabel* m_completion;
};
