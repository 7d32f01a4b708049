/*
 * Builds the update card once, then only shows, hides and relabels its parts. The driver's change
 * signal and the host's busy state both lead to one refresh, which works out the whole display
 * from the driver's current state. While the driver works, the progress takes the place of both
 * buttons and of the status text.
 */
#include "ui/main/UpdatePreferences.h"

#include "ui/kit/Card.h"
#include "ui/kit/Divider.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/SettingRow.h"
#include "ui/kit/SwitchToggle.h"
#include "ui/main/CheckForUpdatesButton.h"
#include "ui/main/InlineUpdateProgress.h"
#include "ui/main/UpdateInstallButton.h"
#include "ui/main/WrappingLabel.h"
#include "updates/AppUpdates.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

UpdatePreferences::UpdatePreferences(AppUpdates* updates, const ApplicationInfo& info, QWidget* parent)
    : QWidget(parent), m_updates(updates)
{
    setObjectName(QStringLiteral("updatePreferences"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SectionCaption(tr("Updates"), this));

    auto* card = new Card(this);
    column->addWidget(card);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* versions = new QVBoxLayout;
    versions->setSpacing(4);
    // Built verbatim: the product name is not translated.
    m_version =
        new KitLabel(QStringLiteral("Quibrel ") + info.text(ApplicationInfo::shortVersionKey).value_or(QString()), 14,
                     QFont::Medium, KitLabel::Ink::primary, card);
    m_version->setObjectName(QStringLiteral("applicationVersion"));
    versions->addWidget(m_version);
    m_available = new KitLabel(QString(), 13, QFont::Normal, KitLabel::Ink::accent, card);
    m_available->setObjectName(QStringLiteral("availableVersion"));
    versions->addWidget(m_available);
    header->addLayout(versions);
    header->addStretch(1);
    m_install = new UpdateInstallButton(updates, card);
    m_install->setObjectName(QStringLiteral("installUpdate"));
    header->addWidget(m_install, 0, Qt::AlignVCenter);
    m_check = new CheckForUpdatesButton(updates, card);
    header->addWidget(m_check, 0, Qt::AlignVCenter);
    content->addLayout(header);

    m_progress = new InlineUpdateProgress(updates, card);
    content->addWidget(m_progress);
    m_status = new WrappingLabel(13, QFont::Normal, KitLabel::Ink::secondary, 0, card);
    m_status->setObjectName(QStringLiteral("updateStatusText"));
    // Lets the user select and copy the status text.
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->addWidget(m_status);

    content->addWidget(new Divider(card));
    const QString automaticTitle = tr("Automatically check for updates");
    m_automatic = new SwitchToggle(automaticTitle, card);
    m_automatic->setObjectName(QStringLiteral("automaticUpdateChecks"));
    content->addWidget(new SettingRow(automaticTitle, m_automatic, card));
    // Listens to the click and not to the toggle: refresh sets the switch from the driver, which
    // emits toggled but not clicked, so showing the setting does not write it back.
    connect(m_automatic, &QAbstractButton::clicked, this, [this](bool on) {
        if (m_updates) {
            m_updates->setAutomaticallyChecks(on);
            // The switch shows the updater's setting, which follows through the driver.
            m_automatic->setChecked(m_updates->automaticallyChecks());
        }
    });

    if (m_updates) {
        connect(m_updates, &AppUpdates::changed, this, &UpdatePreferences::refresh);
    }
    refresh();
}

void UpdatePreferences::setBusy(bool busy)
{
    // Kept in a member because the driver's signal also leads to a refresh and says nothing about
    // the user being busy.
    m_busy = busy;
    refresh();
}

void UpdatePreferences::refresh()
{
    // The pointer becomes null when the driver is destroyed; the section then keeps what it last
    // showed.
    if (!m_updates) {
        return;
    }
    const AppUpdates& u = *m_updates;
    const bool working = u.isWorking();
    const bool available = u.availableVersion().has_value();
    m_available->setVisible(available);
    m_available->setText(available ? tr("Version %1 is available").arg(*u.availableVersion()) : QString());
    // Called even when the busy state is unchanged, because it also makes the install button read
    // its title and enabled state from the driver again.
    m_install->setBusy(m_busy);
    // Install and check exclude each other. With version 2.0 available and no work under way,
    // install shows and check is hidden; with no version it is the other way round; during work
    // both are hidden.
    m_install->setVisible(!working && available);
    m_check->setAllowed(!m_busy);
    m_check->setVisible(!working && !available);

    m_progress->setVisible(working);
    // In the available phase the status is left out and the version line in the header carries the
    // news. An empty status hides the label too, so it leaves no gap above the divider.
    const bool status = !working && !u.statusText().isEmpty() && u.phase() != AppUpdates::Phase::available;
    m_status->setVisible(status);
    m_status->setWrappedText(status ? u.statusText() : QString());

    m_automatic->setChecked(u.automaticallyChecks());
}
