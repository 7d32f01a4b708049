#pragma once

#include <QWidget>

class QVBoxLayout;

// A rounded panel grouping one section: surface colour, radius 20, padded 24, its content in a
// column with spacing 14, under a 1 px border of the primary colour at 3.5 % (30 % in increased
// contrast).
class Card : public QWidget
{
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);

    // Where the card's content goes.
    QVBoxLayout* contentLayout() const { return m_layout; }

    static constexpr qreal cornerRadius = 20;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
};
