#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class AppModel;
class KitLabel;
class LanguageHintDelegate;
class QListView;

class QStandardItemModel;
class SearchField;

// The picker of at most three spoken languages that help recognition: every language of the
// output-language catalogue in catalogue order, narrowed by a search, each row a tap that chooses or
// drops it. A fourth choice is refused with an alert and changes nothing. The choices live in the
// model's cached preferences; the picker keeps only its search and whether the alert shows.
class InputLanguageHintsView : public QWidget
{
    Q_OBJECT
public:
    explicit InputLanguageHintsView(AppModel& model, QWidget* parent = nullptr);

    static constexpr int spacing = 14;
    static constexpr int hintLimit = 3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setSearch(const QString& search);
    // Chooses or drops the language of `tag`; a new one while three are chosen shows the alert.
    void tap(const QString& tag);
    // "2/3".
    QString counterText() const;
    bool isChosen(const QString& tag) const;
    bool showingLimit() const;
    void refresh();

    AppModel& m_model;
    QString m_search;
    QStringList m_tags;
    KitLabel* m_detail;
    KitLabel* m_counter;
    SearchField* m_searchField;
    QListView* m_list;
    QStandardItemModel* m_items;
    LanguageHintDelegate* m_delegate;
    QPointer<QMessageBox> m_limit;
};
