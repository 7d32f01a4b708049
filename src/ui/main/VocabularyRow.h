#pragma once

#include "ui/main/VocabularyView.h"

#include <QWidget>

class SymbolButton;
class KitLabel;

// One entry of a vocabulary page: its symbol, the key (at most two lines), a snippet's text (at most
// three lines, the whole text as tooltip) and a delete button named after the key.
class VocabularyRow : public QWidget
{
    Q_OBJECT
public:
    VocabularyRow(const VocabularyView::Entry& entry, bool dictionary, QWidget* parent = nullptr);

    const VocabularyView::Entry& entry() const { return m_entry; }
    void setDeleteEnabled(bool enabled);

signals:
    void deleteRequested();

private:
    VocabularyView::Entry m_entry;
    KitLabel* m_key;
    // None for a word, or a snippet without text.
    KitLabel* m_detail = nullptr;
    SymbolButton* m_delete;
};
