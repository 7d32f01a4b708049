#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class SearchField;

// One language of a language list: a choose button (a checkmark kept in place for alignment, the
// name on one line) and, when favourites are offered, a star that adds or removes the language.
// The selected row is filled with the action tint and drawn in white; a hovered one is lightly
// shaded.
class LanguageOptionRow : public QWidget
{
    Q_OBJECT
public:
    struct State
    {
        bool selected = false;
        bool favorite = false;
        bool showsFavorite = false;
        bool canFavorite = false;
    };

    LanguageOptionRow(const QString& name, State state, QWidget* parent = nullptr);

    static constexpr int minimumRowHeight = 40;
    static constexpr qreal cornerRadius = 9;
    static constexpr QSize starFrame{32, 32};

signals:
    void chosen();
    void favoriteToggled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    State m_state;
    bool m_hovered = false;
    QAbstractButton* m_choose;
    QAbstractButton* m_star = nullptr;
};

// A searchable list of the output-language catalogue: an optional "Original language" entry, the
// favourite languages, then all the others, each with a checkmark on the selected language and a
// star to add or remove a favourite. Typing filters the catalogue (by name, code and the names
// the core's search knows) and hides the headers and the original entry. It only reports the
// choice; whoever shows it decides what follows.
//
// Codes are shown, compared and reported in the interface spelling ("zh-Hans", "he"), so that what
// the list reports is stored in that form. Rows are made only as they scroll into view.
class LanguageList : public QWidget
{
    Q_OBJECT
public:
    // Called with the chosen code, or with none for the original language.
    using Select = std::function<void(const std::optional<QString>&)>;
    using ToggleFavorite = std::function<void(const QString&)>;

    struct Entry
    {
        QString code;
        QString name;

        bool operator==(const Entry&) const = default;
    };

    // The state of the row of `code` (none: the original-language entry).
    struct RowState
    {
        LanguageOptionRow::State state;
        std::optional<QString> code;
    };

    // `toggleFavorite` empty: no stars.
    LanguageList(const QString& title, const std::optional<QString>& selected, const QStringList& favorites,
                 bool allowsOriginal, ToggleFavorite toggleFavorite, Select select, QWidget* parent = nullptr);
    ~LanguageList() override;

    static constexpr QSize fixedSize{344, 460};
    static constexpr int favoriteLimit = 6;

    // "zh" -> "zh-Hans", "iw" -> "he"; every other code unchanged.
    static QString interfaceCode(const QString& code);

    // Follow the model's changes while shown; the search stays as it is.
    void setSelected(const std::optional<QString>& selected);
    void setFavorites(const QStringList& favorites);

private:
    class Column;
    struct Item;

    QString trimmedQuery() const;
    // The catalogue in its order, in interface form, that passes the search.
    QList<Entry> filteredLanguages() const;
    // The rows under "All languages" (or every match while searching).
    QList<Entry> languageList() const;
    bool isSelected(const std::optional<QString>& code) const;
    RowState row(const std::optional<QString>& code) const;

    void rebuild();
    void realizeVisible();
    LanguageOptionRow* makeRow(const std::optional<QString>& code, const QString& name);

    QString m_title;
    std::optional<QString> m_selected;
    QStringList m_favorites;
    bool m_allowsOriginal;
    ToggleFavorite m_toggleFavorite;
    Select m_select;
    QList<Entry> m_catalog;

    SearchField* m_search;
    QScrollArea* m_scroll;
    Column* m_column;
    std::vector<Item> m_items;
};
