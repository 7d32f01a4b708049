/*
 * Keeps a button's title and enabled state in step with the update driver. It connects to no
 * change signal of the driver, so the view that owns it has to call refresh or setBusy after each
 * change.
 */
#include "ui/main/UpdateInstallButton.h"

#include "updates/AppUpdates.h"

UpdateInstallButton::UpdateInstallButton(AppUpdates* updates, QWidget* parent)
    : ActionButton(updates->actionTitle(), /*prominent*/ true, Role::none, parent), m_updates(updates)
{
    connect(this, &QAbstractButton::clicked, updates, &AppUpdates::installUpdate);
    refresh();
}

bool UpdateInstallButton::enabledFor(const AppUpdates& updates, bool busy)
{
    if (busy || updates.isWorking()) {
        return false;
    }
    // A reply that is waiting enables the button even when the updater cannot check.
    return updates.hasPendingUpdateReply() || updates.hasPendingReadyReply() || updates.canCheck();
}

void UpdateInstallButton::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void UpdateInstallButton::refresh()
{
    if (!m_updates) {
        setEnabled(false);
        return;
    }
    setText(m_updates->actionTitle());
    setAccessibleName(m_updates->actionTitle());
    setEnabled(enabledFor(*m_updates, m_busy));
    updateGeometry();
}
