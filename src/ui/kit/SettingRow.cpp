/*
 * Lays out two pieces of a settings page: a row that pairs a wrapping title with a control
 * supplied by the caller, and a caption that insets a single label.
 */
#include "ui/kit/SettingRow.h"

#include "ui/kit/KitLabel.h"

#include <QHBoxLayout>

SettingRow::SettingRow(const QString& title, QWidget* control, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    m_title = new KitLabel(title, 14, QFont::Normal, KitLabel::Ink::primary, this);
    m_title->setObjectName(QStringLiteral("settingTitle"));
    m_title->setWordWrap(true);
    // The stretch of 1 gives the title the spare width, so it wraps only when the row is too
    // narrow.
    row->addWidget(m_title, 1);
    // A flexible spacer of at least 12 px pushes the control to the trailing edge.
    row->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Adding the control to the layout makes it a child of the row, which then deletes it.
    row->addWidget(control, 0, Qt::AlignVCenter);
    setMinimumHeight(38);
}

SectionCaption::SectionCaption(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 0, 3, 0);
    auto* label = new KitLabel(title, 13, QFont::DemiBold, KitLabel::Ink::secondary, this);
    label->setObjectName(QStringLiteral("caption"));
    row->addWidget(label);
}
