#pragma once

#include "ui/kit/ActionButton.h"

#include <QPointer>

class AppUpdates;

// The main action of the update views: the driver's action title ("Update now", "Restart to
// update", "Retry update", "View update") on a prominent button that installs. Disabled while the
// user is busy, while the driver works, and when no update waits for an answer and the updater
// cannot check.
class UpdateInstallButton : public ActionButton
{
    Q_OBJECT
public:
    explicit UpdateInstallButton(AppUpdates* updates, QWidget* parent = nullptr);

    static bool enabledFor(const AppUpdates& updates, bool busy);
    void setBusy(bool busy);
    void refresh();

private:
    QPointer<AppUpdates> m_updates;
    bool m_busy = false;
};
