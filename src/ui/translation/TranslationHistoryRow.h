#pragma once

#include "translation/TranslationRecord.h"

#include <QUuid>
#include <QWidget>

class Divider;
class PlainToolButton;
class QMenu;
class TranslationHistoryOpenButton;

// One saved translation in the history list: the button that reopens it and the "More" menu with
// "Rename" and "Delete translation", over a divider inset from both edges that the list hides under
// its last row.
class TranslationHistoryRow : public QWidget
{
    Q_OBJECT
public:
    explicit TranslationHistoryRow(const TranslationRecord& record, QWidget* parent = nullptr);

    const TranslationRecord& record() const { return m_record; }
    void setRecord(const TranslationRecord& record);
    // Only the open button follows it: renaming and deleting stay available during a session.
    void setOpenEnabled(bool enabled);
    void setDividerShown(bool shown);

    static constexpr int horizontalPadding = 22;
    static constexpr int verticalPadding = 20;
    static constexpr int spacing = 10;
    static constexpr int dividerLeadingInset = 80;
    static constexpr int dividerTrailingInset = 22;

signals:
    void openRequested(const TranslationRecord& record);
    void renameRequested(const TranslationRecord& record);
    void deleteRequested(const QUuid& id);

private:
    TranslationRecord m_record;
    TranslationHistoryOpenButton* m_open;
    PlainToolButton* m_more;
    QMenu* m_menu;
    QAction* m_rename;
    QAction* m_delete;
    Divider* m_divider;
};
