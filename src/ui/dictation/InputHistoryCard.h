#pragma once

#include <QList>
#include <QWidget>

class InputHistoryRow;
class QVBoxLayout;

// The card of one day of the input history: its rows stacked without spacing on the text background
// (the palette's Base) in a rectangle of radius 22, a divider inset 18 from the leading edge after
// every row but the last.
class InputHistoryCard : public QWidget
{
    Q_OBJECT
public:
    explicit InputHistoryCard(QWidget* parent = nullptr);

    static constexpr qreal cornerRadius = 22;
    static constexpr int dividerInset = 18;

    // Adds a row below the others, after a divider when it is not the first.
    void addRow(InputHistoryRow* row);
    const QList<InputHistoryRow*>& rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
    QList<InputHistoryRow*> m_rows;
};
