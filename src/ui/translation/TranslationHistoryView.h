#pragma once

#include "translation/TranslationRecord.h"

#include <QDateTime>
#include <QInputDialog>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class ActionButton;

class SearchField;
class TranslationHistoryList;
class TranslationModel;

// The history page of the main window: the account's saved translations, newest first, with a
// search over their titles and line texts. A row reopens its translation in the workspace (not
// during a session) and its menu renames or deletes it. The records and every change to them belong
// to the model; the page keeps only the search text and the rename in progress.
class TranslationHistoryView : public QWidget
{
    Q_OBJECT
public:
    // `open` runs after a record has been opened in the model.
    TranslationHistoryView(TranslationModel* model, std::function<void()> open, QWidget* parent = nullptr);

    // Of `records`, in their order, those whose title or any line's original or translated text
    // contains `search` as typed (no trimming, no pattern syntax), ignoring case but not accents by
    // the rules of `locale`; all of them for an empty search.
    static QList<TranslationRecord> filteredRecords(const QList<TranslationRecord>& records, const QString& search,
                                                    const QLocale& locale = QLocale());
    static constexpr int spacing = 26;
    static constexpr int searchWidth = 320;

private:
    void setSearch(const QString& search);
    void refilter();
    void refresh();
    void startRename(const TranslationRecord& record);
    void finishRename(bool save);

    QPointer<TranslationModel> m_model;
    std::function<void()> m_open;
    QString m_search;
    std::optional<QUuid> m_renaming;
    QString m_recordTitle;
    QList<TranslationRecord> m_filtered;
    SearchField* m_searchField = nullptr;
    TranslationHistoryList* m_list = nullptr;
    QWidget* m_emptyHistory = nullptr;
    QWidget* m_noMatch = nullptr;
    ActionButton* m_clearSearch = nullptr;
    QPointer<QInputDialog> m_prompt;
};
