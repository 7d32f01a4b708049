#pragma once

#include <QAbstractButton>

// The collapsed floating bar: a small dark capsule centred in whatever frame it is given, the whole
// frame taking clicks. It never takes the keyboard focus.
class BarChip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit BarChip(QWidget* parent = nullptr);

    static constexpr QSize capsule{44, 6};
    // Black at 76 %.
    static QColor fill();
    // The capsule's place in a frame of `size`.
    static QRectF capsuleRect(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
};
