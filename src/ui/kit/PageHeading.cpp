/*
 * Builds a heading from a single wrapping label in a column.
 */
#include "ui/kit/PageHeading.h"

#include "ui/kit/KitLabel.h"

#include <QVBoxLayout>

PageHeading::PageHeading(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(9);
    m_title = new KitLabel(title, 28, QFont::DemiBold, KitLabel::Ink::primary, this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    // The label's own font is copied and set back, so its size and weight stay and only the letter
    // spacing changes.
    QFont font = m_title->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    m_title->setFont(font);
    m_title->setWordWrap(true);
    column->addWidget(m_title, 0, Qt::AlignLeft);
    setToolTip(subtitle);
    m_title->setToolTip(subtitle);
}
