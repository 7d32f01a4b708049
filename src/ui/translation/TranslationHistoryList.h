#pragma once

#include "translation/TranslationRecord.h"

#include <QList>
#include <QUuid>
#include <QWidget>

class QVBoxLayout;
class TranslationHistoryRow;

// The saved translations the history shows, one row each in the given order, stacked without
// spacing on the surface colour in a rectangle of radius 20. A row stays the same widget while its
// record stays in the list, so a rename or a deletion leaves the other rows (and the focus) alone.
class TranslationHistoryList : public QWidget
{
    Q_OBJECT
public:
    explicit TranslationHistoryList(QWidget* parent = nullptr);

    static constexpr qreal cornerRadius = 20;

    // Shows these records; the last row has no divider.
    void setRecords(const QList<TranslationRecord>& records);
    void setOpenEnabled(bool enabled);

signals:
    void openRequested(const TranslationRecord& record);
    void renameRequested(const TranslationRecord& record);
    void deleteRequested(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
    QList<TranslationHistoryRow*> m_rows;
    bool m_openEnabled = true;
};
