#pragma once

#include <QWidget>

// A horizontal hairline between the sections of a panel, one pixel tall across the full width.
class Divider : public QWidget
{
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
