#pragma once

#include "core/InputTargetLanguages.h"
#include "support/FindWidget.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LanguageList.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <map>

// A language list read as a user reads it on screen: its rows and section headers, top to bottom,
// and a row found by its name after scrolling it into view. Rows left by a rebuild wait, hidden,
// for their deletion, and are not counted.

// A language row's buttons, found by their names: the one that chooses the language, and the star
// (none where the row shows no star, or there is no row).
inline QAbstractButton* chooseButton(const LanguageOptionRow* row)
{
    return find<QAbstractButton>(row, QStringLiteral("chooseLanguage"));
}

inline QAbstractButton* starButton(const LanguageOptionRow* row)
{
    return find<QAbstractButton>(row, QStringLiteral("favoriteLanguage"));
}

// The name a row shows.
inline QString rowName(const LanguageOptionRow* row)
{
    const QAbstractButton* choose = chooseButton(row);
    return choose != nullptr ? choose->text() : QString();
}

// Whether the row carries the checkmark of the selection.
inline bool rowChecked(const LanguageOptionRow* row)
{
    const QAbstractButton* choose = chooseButton(row);
    return choose != nullptr && choose->isChecked();
}

// Whether the row's star is filled, as a screen reader hears it: its star offers removal.
inline bool rowFavorite(const LanguageOptionRow* row)
{
    const QAbstractButton* star = starButton(row);
    return star != nullptr && star->accessibleName().startsWith(QStringLiteral("Remove favorite: "));
}

// The catalogue's English name of `code`, as the rows show it.
inline QString languageName(const QString& code)
{
    for (const auto& language : InputTargetLanguages::all()) {
        if (LanguageList::interfaceCode(language.code) == LanguageList::interfaceCode(code)) {
            return language.name;
        }
    }
    return code;
}

inline QScrollArea* languageScroll(const LanguageList* list)
{
    return find<QScrollArea>(list, QStringLiteral("languageScroll"));
}

// The widgets named `name` the list shows now, top to bottom.
template <typename T>
QList<T*> shownInList(const LanguageList* list, const QString& name)
{
    QList<T*> shown;
    for (T* widget : list->findChildren<T*>(name)) {
        if (widget->isVisibleTo(list)) {
            shown.append(widget);
        }
    }
    std::sort(shown.begin(), shown.end(), [](const T* a, const T* b) { return a->y() < b->y(); });
    return shown;
}

// The rows made so far (those near the view), top to bottom.
inline QList<LanguageOptionRow*> madeRows(const LanguageList* list)
{
    return shownInList<LanguageOptionRow>(list, QStringLiteral("languageRow"));
}

// The section headers shown, top to bottom.
inline QStringList sectionHeaders(const LanguageList* list)
{
    QStringList texts;
    for (const KitLabel* header : shownInList<KitLabel>(list, QStringLiteral("languageSectionHeader"))) {
        texts.append(header->text());
    }
    return texts;
}

// Whether `widget` lies wholly inside the scroll area's viewport.
inline bool inView(const QScrollArea* scroll, const QWidget* widget)
{
    const QRect shown(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
    return scroll->viewport()->rect().contains(shown);
}

// Scrolls the list from its top a page at a time, as a user does, until the row named `name` lies
// in view, and returns it; null when the end comes first.
inline LanguageOptionRow* scrollToRow(const LanguageList* list, const QString& name)
{
    QScrollArea* scroll = languageScroll(list);
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    while (true) {
        for (LanguageOptionRow* row : madeRows(list)) {
            if (rowName(row) == name && inView(scroll, row)) {
                return row;
            }
        }
        if (bar->value() >= bar->maximum()) {
            return nullptr;
        }
        bar->setValue(bar->value() + bar->pageStep() / 2);
        QCoreApplication::processEvents();
    }
}

// Every row's name, top to bottom, read by scrolling through the whole list; rows below the
// "All languages" header only with `belowAllLanguages`. The list is left scrolled to its end.
inline QStringList everyRowName(const LanguageList* list, bool belowAllLanguages = false)
{
    QScrollArea* scroll = languageScroll(list);
    QScrollBar* bar = scroll->verticalScrollBar();
    int headerY = -1;
    if (belowAllLanguages) {
        for (const KitLabel* header : shownInList<KitLabel>(list, QStringLiteral("languageSectionHeader"))) {
            if (header->text() == QStringLiteral("All languages")) {
                headerY = header->y();
            }
        }
    }
    std::map<int, QString> byPosition;
    bar->setValue(0);
    QCoreApplication::processEvents();
    while (true) {
        for (const LanguageOptionRow* row : madeRows(list)) {
            if (row->y() > headerY) {
                byPosition[row->y()] = rowName(row);
            }
        }
        if (bar->value() >= bar->maximum()) {
            break;
        }
        bar->setValue(bar->value() + bar->pageStep() / 2);
        QCoreApplication::processEvents();
    }
    QStringList names;
    for (const auto& [y, name] : byPosition) {
        names.append(name);
    }
    return names;
}
