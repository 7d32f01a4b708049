#pragma once

#include "core/InputHistoryItem.h"

#include <QList>
#include <QWidget>

#include <optional>
#include <utility>

class InputHistoryCopyButton;
class KitLabel;
class SymbolButton;

// One entry of the input history: its preview as the copy button, and below it the local time of
// its creation and the delete button. Padded 18 on every side, 10 between the two lines.
//
// A long history builds its rows as they come into view: a row made with a pattern row has no
// widgets until build(), and meanwhile takes the size the pattern row lays out for its preview, so
// that the page's height and every row's place are those of the built rows. The first Tab into a
// row that is not built yet builds it and goes on to its copy button (its delete button going
// backwards). A row is named "input.history.row." and its entry's id.
class InputHistoryRow : public QWidget
{
    Q_OBJECT
public:
    // A row with its widgets built at once.
    explicit InputHistoryRow(InputHistoryItem item, QWidget* parent = nullptr);
    // A row built later, measured meanwhile by `pattern`, a built row that outlives it.
    InputHistoryRow(InputHistoryItem item, InputHistoryRow* pattern, QWidget* parent);

    static constexpr int padding = 18;

    bool isBuilt() const { return m_copy != nullptr; }
    // Makes the row's widgets, in the focus order right after the row; nothing once built.
    void build();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

signals:
    void copyRequested(const InputHistoryItem& item);
    void deleteRequested(const InputHistoryItem& item);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Gives the pattern row this row's preview.
    void layOutPattern() const;

    InputHistoryItem m_item;
    InputHistoryRow* m_pattern = nullptr;
    // What the pattern row answered for this row's preview: its size hints, and its heights at the
    // widths asked last. Kept until the font or style changes.
    mutable std::optional<std::pair<QSize, QSize>> m_hints;
    mutable QList<std::pair<int, int>> m_heights;
    InputHistoryCopyButton* m_copy = nullptr;
    KitLabel* m_time = nullptr;
    SymbolButton* m_delete = nullptr;
};
