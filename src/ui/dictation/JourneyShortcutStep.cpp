/*
 * Lets the user pick a dictation shortcut and shows whether holding it was detected. A pick goes
 * to the dictation session, whose shortcutChoiceChanged runs refresh; that sets the pop-up, the
 * status line and the Fn help from the model. Which rows can be picked is worked out apart, in
 * refreshRows, because it also changes with the permissions.
 */
#include "ui/dictation/JourneyShortcutStep.h"

#include "dictation/AppModel.h"
#include "ui/dictation/FnShortcutHelp.h"
#include "ui/dictation/SymbolLabel.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/ShortcutLabels.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThinScrollBarStyle.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

JourneyShortcutStep::JourneyShortcutStep(AppModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("journey-shortcut"));
    ThinScrollBarStyle::apply(m_picker->view());
    // The title is not shown; it names the control for accessibility.
    m_picker->setAccessibleName(tr("Dictation shortcut"));
    m_picker->setFont(KitPainting::font(13));
    for (const ShortcutChoice choice : allShortcutChoices) {
        // Each row carries its choice as an int, so handlers go by this value and not by the row's
        // position, and reordering the list breaks nothing.
        m_picker->addItem(ShortcutLabels::label(choice), QVariant::fromValue(int(choice)));
    }
    column->addWidget(m_picker);

    m_status = new SymbolLabel("keyboard"_symbol, QString(), 14, QFont::Medium, KitLabel::Ink::accent, this);
    m_status->setObjectName(QStringLiteral("journey-shortcut-status"));
    column->addWidget(m_status);
    m_note =
        new KitLabel(tr("No recording starts during this test."), 13, QFont::Normal, KitLabel::Ink::secondary, this);
    m_note->setObjectName(QStringLiteral("journey-shortcut-note"));
    m_note->setWordWrap(true);
    column->addWidget(m_note);
    m_fnHelp = new FnShortcutHelp(model, this);
    column->addWidget(m_fnHelp);
    // Height to spare goes below the controls, never between them.
    column->addStretch(1);

    KitPainting::inkStockControls(this);
    // The activated signal comes from the user's picks and not from setCurrentIndex, so refresh
    // cannot send a choice back to the session.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (m_model) {
            m_model->dictation()->setShortcutChoice(ShortcutChoice(m_picker->itemData(index).toInt()));
        }
    });
    if (m_model) {
        connect(m_model->dictation(), &DictationSession::shortcutChoiceChanged, this, &JourneyShortcutStep::refresh);
        connect(m_model, &AppModel::inputJourneyChanged, this, &JourneyShortcutStep::refresh);
        // Whether the keyboard reports Fn is known once it is watched.
        connect(m_model, &AppModel::permissionsChanged, this, &JourneyShortcutStep::refreshRows);
    }
    refreshRows();
    refresh();
}

void JourneyShortcutStep::refreshRows()
{
    auto* rows = qobject_cast<QStandardItemModel*>(m_picker->model());
    // Single rows can be disabled through a QStandardItemModel, the kind a QComboBox has by
    // default; with another kind of model the rows stay as they are.
    if (!rows || !m_model) {
        return;
    }
    for (int row = 0; row < rows->rowCount(); ++row) {
        const auto choice = ShortcutChoice(m_picker->itemData(row).toInt());
        // The chosen row stays as it is, so that the pop-up never shows a choice it refuses.
        const bool usable =
            m_model->dictation()->shortcutSupported(choice) || choice == m_model->dictation()->shortcutChoice();
        rows->item(row)->setEnabled(usable);
    }
}

void JourneyShortcutStep::refresh()
{
    // Without a model the pop-up shows controlOption, which also keeps the Fn help hidden.
    const ShortcutChoice choice = m_model ? m_model->dictation()->shortcutChoice() : ShortcutChoice::controlOption;
    {
        // Keeps this programmatic change from being announced as a change of selection. The block
        // ends with the braces, before the other widgets are set.
        const QSignalBlocker quiet(m_picker);
        m_picker->setCurrentIndex(m_picker->findData(QVariant::fromValue(int(choice))));
    }
    const bool detected = m_model && m_model->inputJourney() && m_model->inputJourney()->shortcutDetected;
    m_status->setSymbol(detected ? "checkmark.circle.fill"_symbol : "keyboard"_symbol);
    m_status->setText(detected ? tr("Shortcut detected") : tr("Hold your shortcut to test it"));
    m_fnHelp->setVisible(choice == ShortcutChoice::fn);
    // A new choice moves the exemption for the chosen row, so the rows have to be worked out again
    // here.
    refreshRows();
}
