#pragma once

#include <QAbstractButton>

class KitLabel;

// The copy button of an input history row: no bezel, the entry's preview as plain text wrapped at
// the row's width, and its whole rectangle taking clicks.
class InputHistoryCopyButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit InputHistoryCopyButton(const QString& preview, QWidget* parent = nullptr);

    KitLabel* label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KitLabel* m_label;
};
