#pragma once

#include "ui/main/VocabularyView.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;
class VocabularyRow;

// The rows of a vocabulary page's filtered entries on one rounded surface, a divider under every row
// but the last. Rows are made again only when the entries they show change.
class VocabularyList : public QWidget
{
    Q_OBJECT
public:
    VocabularyList(VocabularyView& view, QWidget* parent = nullptr);

    // Follows the view's filtered entries and its pending deletions.
    void refresh();

    static constexpr qreal cornerRadius = 20;
    static constexpr int dividerLeading = 56;
    static constexpr int dividerTrailing = 20;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VocabularyView& m_view;
    QVBoxLayout* m_column;
    QList<VocabularyView::Entry> m_shown;
    QList<VocabularyRow*> m_rows;
    // The dividers, in row order (one fewer than the rows).
    QList<QWidget*> m_dividers;
};
