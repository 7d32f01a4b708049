/*
 * Keeps a column of rows in step with a list of records, reusing the row of a record whose id is
 * still present instead of building it again. Requests from the rows are passed on as the list's
 * own signals. Whether records can be opened is remembered here, so that rows created later get it
 * too.
 */
#include "ui/translation/TranslationHistoryList.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/translation/TranslationHistoryRow.h"

#include <QHash>
#include <QPainter>
#include <QVBoxLayout>

TranslationHistoryList::TranslationHistoryList(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("history-list"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    KitPainting::followEnvironment(this);
}

void TranslationHistoryList::setRecords(const QList<TranslationRecord>& records)
{
    QHash<QUuid, TranslationHistoryRow*> kept;
    for (TranslationHistoryRow* row : std::as_const(m_rows)) {
        // Takes the row out of the layout only; it stays a child of this widget, so it can be
        // added back below in the new order.
        m_layout->removeWidget(row);
        kept.insert(row->record().id, row);
    }
    m_rows.clear();
    for (const TranslationRecord& record : records) {
        // Taking also removes the entry, so what remains in `kept` afterwards are the rows no
        // record claimed.
        TranslationHistoryRow* row = kept.take(record.id);
        if (row == nullptr) {
            row = new TranslationHistoryRow(record, this);
            connect(row, &TranslationHistoryRow::openRequested, this, &TranslationHistoryList::openRequested);
            connect(row, &TranslationHistoryRow::renameRequested, this, &TranslationHistoryList::renameRequested);
            connect(row, &TranslationHistoryRow::deleteRequested, this, &TranslationHistoryList::deleteRequested);
        } else {
            row->setRecord(record);
        }
        row->setOpenEnabled(m_openEnabled);
        m_layout->addWidget(row);
        m_rows.append(row);
    }
    // The last row is the one holding the last record's id.
    for (TranslationHistoryRow* row : std::as_const(m_rows)) {
        // With no records there are no rows, so last() is not reached on an empty list.
        row->setDividerShown(row->record().id != records.last().id);
        // A child created under an already visible parent stays hidden until it is shown.
        row->show();
    }
    // A removed row may be the one whose menu deleted its record, still returning from that menu:
    // it goes once control is back in the event loop.
    for (TranslationHistoryRow* gone : std::as_const(kept)) {
        gone->hide();
        gone->deleteLater();
    }
}

void TranslationHistoryList::setOpenEnabled(bool enabled)
{
    m_openEnabled = enabled;
    for (TranslationHistoryRow* row : std::as_const(m_rows)) {
        row->setOpenEnabled(enabled);
    }
}

void TranslationHistoryList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KitPainting::fillRounded(painter, QRectF(rect()), cornerRadius, Palette::surface(appearanceOf(this)));
}
