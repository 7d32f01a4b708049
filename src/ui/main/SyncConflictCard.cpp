/*
 * Shows a notice while the preferences report a synchronisation conflict and offers a reload to
 * settle it. A press only starts the reload and does not touch the card. The card follows when the
 * preferences signal a change of their cache or busy state, both of which lead to the same
 * refresh.
 */
#include "ui/main/SyncConflictCard.h"

#include "dictation/AppModel.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/KitLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr qreal conflictHeadlinePixels = 13;

} // namespace

SyncConflictCard::SyncConflictCard(AppModel& model, QWidget* parent) : Card(parent), m_model(model)
{
    setObjectName(QStringLiteral("syncConflictCard"));
    auto* headline = new KitLabel(tr("Settings changed on another device."), conflictHeadlinePixels, QFont::DemiBold,
                                  KitLabel::Ink::primary, this);
    headline->setObjectName(QStringLiteral("syncConflictText"));
    contentLayout()->addWidget(headline);
    auto* row = new QHBoxLayout;
    m_useCloud = new ActionButton(tr("Use cloud settings"), /*prominent*/ false, ActionButton::Role::none, this);
    m_useCloud->setObjectName(QStringLiteral("syncConflictUseCloud"));
    connect(m_useCloud, &QAbstractButton::clicked, this, [this] {
        auto reloading = m_model.preferences()->reloadCache();
        // Nothing waits for the result here; the signals connected below bring the card up to
        // date.
        Q_UNUSED(reloading);
    });
    row->addWidget(m_useCloud);
    row->addStretch(1);
    contentLayout()->addLayout(row);

    connect(m_model.preferences(), &PreferencesEditor::cacheChanged, this, &SyncConflictCard::refresh);
    connect(m_model.preferences(), &PreferencesEditor::syncBusyChanged, this, &SyncConflictCard::refresh);
    refresh();
}

void SyncConflictCard::refresh()
{
    // Both states are read afresh on each call, so it does not matter which of the two signals
    // comes first.
    m_useCloud->setEnabled(!m_model.preferences()->syncBusy());
    setVisible(m_model.preferences()->hasSyncConflict());
}
