#pragma once

#include "core/ApplicationInfo.h"

#include <QPointer>
#include <QWidget>

class AppUpdates;
class CheckForUpdatesButton;
class InlineUpdateProgress;
class KitLabel;
class WrappingLabel;
class SwitchToggle;
class UpdateInstallButton;

// The "Updates" section of the preferences: the application's version and any available one, the
// check or install button (none while the driver works), the running progress or the last status,
// and the switch for automatic checks.
class UpdatePreferences : public QWidget
{
    Q_OBJECT
public:
    UpdatePreferences(AppUpdates* updates, const ApplicationInfo& info = ApplicationInfo::main(),
                      QWidget* parent = nullptr);

    // Whether the user is busy (recording or translating), as the hosting page sees it.
    void setBusy(bool busy);

private:
    void refresh();

    QPointer<AppUpdates> m_updates;
    bool m_busy = false;
    KitLabel* m_version;
    KitLabel* m_available;
    UpdateInstallButton* m_install;
    CheckForUpdatesButton* m_check;
    InlineUpdateProgress* m_progress;
    WrappingLabel* m_status;
    SwitchToggle* m_automatic;
};
