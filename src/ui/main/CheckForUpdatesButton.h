#pragma once

#include "ui/kit/ActionButton.h"

#include <QPointer>

class AppUpdates;

// The "Check for Updates…" command. Enabled unless an installation is under way or the updater
// cannot check with nothing to show; a known update, a running run or a failure keeps it enabled,
// and pressing it then only brings the update section forward. A host may disable it further.
class CheckForUpdatesButton : public ActionButton
{
    Q_OBJECT
public:
    explicit CheckForUpdatesButton(AppUpdates* updates, QWidget* parent = nullptr);

    // The driver's side of the rule, for a menu entry of the same command.
    static bool allows(const AppUpdates& updates);
    // The host's side: the button is enabled only when both allow it.
    void setAllowed(bool allowed);

private:
    void refresh();

    QPointer<AppUpdates> m_updates;
    bool m_allowed = true;
};
