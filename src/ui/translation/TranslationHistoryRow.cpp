/*
 * Lays out one history row, a padded line with the open button and the menu button above an inset
 * divider, and turns clicks and menu choices into signals. The row changes no stored translation
 * itself; it passes on its record, or just the id for a deletion.
 */
#include "ui/translation/TranslationHistoryRow.h"

#include "ui/kit/Divider.h"
#include "ui/kit/PlainToolButton.h"
#include "ui/kit/Symbols.h"
#include "ui/translation/TranslationHistoryOpenButton.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

TranslationHistoryRow::TranslationHistoryRow(const TranslationRecord& record, QWidget* parent)
    : QWidget(parent), m_record(record)
{
    setObjectName(QStringLiteral("history-row"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* line = new QHBoxLayout;
    line->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    line->setSpacing(spacing);
    m_open = new TranslationHistoryOpenButton(record, this);
    // The stretch of 1 gives the spare width to the open button, while the menu button keeps its
    // fixed 28 by 30.
    line->addWidget(m_open, 1, Qt::AlignVCenter);

    m_more = new PlainToolButton("ellipsis"_symbol, 14, KitLabel::Ink::secondary, this);
    m_more->setObjectName(QStringLiteral("history-more"));
    m_more->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_more->setFixedSize(28, 30);
    m_more->setAccessibleName(tr("More"));
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(m_more);
    m_menu->setObjectName(QStringLiteral("history-menu"));
    m_rename = m_menu->addAction(tr("Rename"));
    m_rename->setObjectName(QStringLiteral("history-rename-action"));
    m_delete = m_menu->addAction(tr("Delete translation"));
    m_delete->setObjectName(QStringLiteral("history-delete-action"));
    m_more->setMenu(m_menu);
    line->addWidget(m_more, 0, Qt::AlignVCenter);
    column->addLayout(line);

    auto* inset = new QHBoxLayout;
    // The leading inset of 80 is the row's padding of 22, the tile's 42 and its gap of 16, so the
    // divider starts where the text does. A change to any of these needs the same change here.
    inset->setContentsMargins(dividerLeadingInset, 0, dividerTrailingInset, 0);
    m_divider = new Divider(this);
    m_divider->setObjectName(QStringLiteral("history-divider"));
    inset->addWidget(m_divider);
    column->addLayout(inset);

    // The handlers read m_record when they run, so after setRecord they send the new record
    // without being connected again.
    connect(m_open, &QAbstractButton::clicked, this, [this] { emit openRequested(m_record); });
    connect(m_rename, &QAction::triggered, this, [this] { emit renameRequested(m_record); });
    connect(m_delete, &QAction::triggered, this, [this] { emit deleteRequested(m_record.id); });
}

void TranslationHistoryRow::setRecord(const TranslationRecord& record)
{
    // An equal record causes no new layout or repaint.
    if (record == m_record) {
        return;
    }
    m_record = record;
    m_open->setRecord(record);
}

void TranslationHistoryRow::setOpenEnabled(bool enabled)
{
    m_open->setEnabled(enabled);
}

void TranslationHistoryRow::setDividerShown(bool shown)
{
    m_divider->setVisible(shown);
}
