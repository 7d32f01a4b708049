#pragma once

#include <QAbstractButton>

// An on/off switch: a capsule track, accent when on, with a white knob at the end of its state. Its
// label is not drawn; it names the switch for accessibility.
class SwitchToggle : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SwitchToggle(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override { return size; }

    static constexpr QSize size{38, 22};

protected:
    void paintEvent(QPaintEvent* event) override;
};
