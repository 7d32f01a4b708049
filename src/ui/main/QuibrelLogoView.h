#pragma once

#include <QWidget>

// The application's logo (":/QuibrelLogo.svg") stretched over a square of `size`, clipped to a
// rounded square of `radius`. Decorative: hidden from accessibility.
class QuibrelLogoView : public QWidget
{
    Q_OBJECT
public:
    QuibrelLogoView(int size, qreal radius, QWidget* parent = nullptr);

    qreal radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
};
