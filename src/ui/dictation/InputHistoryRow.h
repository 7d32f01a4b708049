#pragma once

#include "core/InputHistoryItem.h"

#include <QWidget>

class InputHistoryCopyButton;
class KitLabel;
class SymbolButton;

// One entry of the input history: its preview as the copy button, and below it the local time of
// its creation and the delete button. Padded 18 on every side, 10 between the two lines.
class InputHistoryRow : public QWidget
{
    Q_OBJECT
public:
    explicit InputHistoryRow(InputHistoryItem item, QWidget* parent = nullptr);

    static constexpr int padding = 18;

    const InputHistoryItem& item() const { return m_item; }
    InputHistoryCopyButton* copyButton() const { return m_copy; }
    KitLabel* timeLabel() const { return m_time; }
    SymbolButton* deleteButton() const { return m_delete; }

signals:
    void copyRequested(const InputHistoryItem& item);
    void deleteRequested(const InputHistoryItem& item);

private:
    InputHistoryItem m_item;
    InputHistoryCopyButton* m_copy;
    KitLabel* m_time;
    SymbolButton* m_delete;
};
