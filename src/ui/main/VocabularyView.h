#pragma once

#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ActionButton;
class AppModel;
struct InputCache;
class KitLabel;
class PageHeading;
class SearchField;
class VocabularyList;
class VocabularySheet;

// The page of the personal dictionary (words and names recognition should get right) or of the
// snippets (a spoken phrase replaced by a longer text): the entries of the signed-in user's copy,
// filtered by a search, each deleted from its row, and new ones added through a sheet.
//
// The entries live in the model's cache and every change goes through the model; the page keeps only
// what is typed, the search and whether the sheet is open. The search is used as typed (not
// trimmed) and looks at an entry's key only: a word's term, a snippet's spoken phrase.
class VocabularyView : public QWidget
{
    Q_OBJECT
public:
    // One row's data: the key is the term or the spoken phrase, the detail the snippet's text.
    struct Entry
    {
        QUuid id;
        QString key;
        QString detail;
        qint64 revision = 0;

        bool operator==(const Entry&) const = default;
    };

    VocabularyView(AppModel& model, bool dictionary, QWidget* parent = nullptr);
    ~VocabularyView() override;

    AppModel& model() const { return m_model; }
    bool isDictionary() const { return m_dictionary; }

    // The view's state.
    const QString& term() const { return m_term; }
    void setTerm(const QString& term);
    const QString& expansion() const { return m_expansion; }
    void setExpansion(const QString& expansion);
    void setSearch(const QString& search);
    void setAdding(bool adding);

    // The entries of the page's list in the cache, in stored order, and those the search keeps.
    static QList<Entry> entries(const InputCache& cache, bool dictionary);
    QList<Entry> currentEntries() const;
    QList<Entry> filteredEntries() const;
    // Whether `key` contains `search` as the lists' searches decide it (SearchContainment: case
    // ignored in the user's language, no pattern syntax, nothing trimmed); an empty search keeps all.
    static bool matches(const QString& key, const QString& search);

    bool isSignedIn() const;
    // "Add" may run: signed in, a term, and for a snippet a text, each with more than white space.
    bool canAdd() const;
    // Adds the typed entry through the model; a refusal keeps the sheet open with the model's message.
    void add();
    // Deletes the entry of a row; the row's button stays off until the model has answered.
    void deleteEntry(const Entry& entry);
    bool isDeleting(const QUuid& id) const { return m_deleting.contains(id); }

    // The texts of the page.
    QString title() const;
    QString addTitle() const;

    static constexpr int spacing = 24;
    static constexpr int searchWidth = 360;

signals:
    // Any of the view's state changed.
    void stateChanged();

private:
    static QCoro::Task<void> runAdd(QPointer<VocabularyView> self, bool dictionary, QString term, QString expansion);
    static QCoro::Task<void> runDeletion(QPointer<VocabularyView> self, Entry entry, bool dictionary);
    void sheetFinished();
    void refresh();
    void changed();

    AppModel& m_model;
    const bool m_dictionary;

    QString m_term;
    QString m_expansion;
    QString m_search;
    bool m_adding = false;
    bool m_saving = false;
    QSet<QUuid> m_deleting;

    PageHeading* m_heading;
    ActionButton* m_headerAdd;
    SearchField* m_searchField;
    QWidget* m_empty;
    ActionButton* m_firstAdd;
    QWidget* m_noMatches;
    ActionButton* m_clearSearch;
    VocabularyList* m_list;
    // Made at the first opening.
    VocabularySheet* m_sheet = nullptr;
};
