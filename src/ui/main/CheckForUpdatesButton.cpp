/*
 * The button's enabled state has two inputs, the host's flag and the updater's state, and
 * refresh() recomputes it from both whenever the updater signals a change or the host calls
 * setAllowed().
 */
#include "ui/main/CheckForUpdatesButton.h"

#include "updates/AppUpdates.h"

CheckForUpdatesButton::CheckForUpdatesButton(AppUpdates* updates, QWidget* parent)
    : ActionButton(tr("Check for Updates…"), /*prominent*/ false, Role::none, parent), m_updates(updates)
{
    setObjectName(QStringLiteral("checkForUpdates"));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The guarded pointer is null when no updater was given or it has since been destroyed; a
        // click then does nothing.
        if (m_updates) {
            m_updates->checkForUpdates();
        }
    });
    if (m_updates) {
        connect(m_updates, &AppUpdates::changed, this, &CheckForUpdatesButton::refresh);
    }
    refresh();
}

bool CheckForUpdatesButton::allows(const AppUpdates& updates)
{
    // A build without a feed still answers the question, with why it has no updates.
    return !updates.installing() && (updates.canCheck() || updates.hasUpdateActivity() || !updates.isSetUp());
}

void CheckForUpdatesButton::setAllowed(bool allowed)
{
    m_allowed = allowed;
    refresh();
}

void CheckForUpdatesButton::refresh()
{
    // The null test must precede allows(), which takes a reference.
    setEnabled(m_allowed && m_updates && allows(*m_updates));
}
