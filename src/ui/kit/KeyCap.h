#pragma once

#include <QWidget>

// A key of the keyboard as a small key cap: its label at 12 px medium, padded 9 × 5, on the primary
// colour at 4.5 % with radius 6 under a 1 px border at 10 %.
class KeyCap : public QWidget
{
    Q_OBJECT
public:
    explicit KeyCap(const QString& label, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    // A new label: the cap takes the width it needs.
    void setLabel(const QString& label);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
};
