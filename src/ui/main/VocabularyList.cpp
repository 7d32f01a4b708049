/*
 * Shows the view's filtered entries as rows with dividers on a rounded surface. The list starts
 * empty and connects to no signal of the view, so refresh has to be called to fill it and after
 * each change of the entries, the sign-in or a running deletion. A row's delete request goes back
 * to the view; the list itself removes a row only when a later refresh finds other entries.
 */
#include "ui/main/VocabularyList.h"

#include "ui/kit/Divider.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"
#include "ui/main/VocabularyRow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

VocabularyList::VocabularyList(VocabularyView& view, QWidget* parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("vocabularyList"));
    KitPainting::followEnvironment(this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

void VocabularyList::refresh()
{
    const QList<VocabularyView::Entry> entries = m_view.filteredEntries();
    // Equal lists keep their row widgets, so a refresh that concerns only the delete buttons
    // rebuilds nothing.
    if (entries != m_shown) {
        m_shown = entries;
        // Deleting a widget also takes it out of the column's layout; the two lists still hold the
        // old pointers and must be cleared.
        qDeleteAll(m_rows);
        qDeleteAll(m_dividers);
        m_rows.clear();
        m_dividers.clear();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const VocabularyView::Entry& entry = entries.at(i);
            auto* row = new VocabularyRow(entry, m_view.isDictionary(), this);
            // The entry is captured by copy, because the local list it refers to is gone by the
            // time of a click.
            connect(row, &VocabularyRow::deleteRequested, this, [this, entry] { m_view.deleteEntry(entry); });
            m_column->addWidget(row);
            m_rows.append(row);
            // The divider follows the filtered list: none after its last entry.
            if (entry.id != entries.last().id) {
                auto* inset = new QWidget(this);
                inset->setObjectName(QStringLiteral("vocabularyDivider"));
                auto* line = new QHBoxLayout(inset);
                line->setContentsMargins(dividerLeading, 0, dividerTrailing, 0);
                line->addWidget(new Divider(inset));
                m_column->addWidget(inset);
                m_dividers.append(inset);
            }
        }
    }
    for (VocabularyRow* row : std::as_const(m_rows)) {
        // Runs outside the comparison above, since signing in or starting a deletion can change
        // this without changing the entries.
        row->setDeleteEnabled(m_view.isSignedIn() && !m_view.isDeleting(row->entry().id));
    }
}

void VocabularyList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(surface, Palette::surface(appearanceOf(this)));
}
