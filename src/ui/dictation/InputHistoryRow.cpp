#include "ui/dictation/InputHistoryRow.h"

#include "core/InputStrings.h"
#include "core/LocalDateText.h"
#include "core/UuidText.h"
#include "ui/dictation/InputHistoryCopyButton.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

InputHistoryRow::InputHistoryRow(InputHistoryItem item, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_copy(new InputHistoryCopyButton(m_item.preview, this)),
      m_time(new KitLabel(LocalDateText::shortTime(m_item.createdDate()), 11, QFont::Normal, KitLabel::Ink::secondary,
                          this)),
      m_delete(new SymbolButton("trash"_symbol, 13, QSize(24, 24),
                                InputStrings::unbranded(QT_TRANSLATE_NOOP("VoiceInputCore", "Delete entry")), this))
{
    const QString id = UuidText::format(m_item.id);
    m_copy->setObjectName(QStringLiteral("input.history.copy.") + id);
    m_time->setObjectName(QStringLiteral("inputHistoryTime"));
    m_delete->setObjectName(QStringLiteral("input.history.delete.") + id);
    m_delete->setToolTip(m_delete->accessibleName());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(10);
    column->addWidget(m_copy);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(m_time);
    bottom->addStretch(1);
    bottom->addWidget(m_delete);
    column->addLayout(bottom);

    connect(m_copy, &QAbstractButton::clicked, this, [this] { emit copyRequested(m_item); });
    connect(m_delete, &QAbstractButton::clicked, this, [this] { emit deleteRequested(m_item); });
}
