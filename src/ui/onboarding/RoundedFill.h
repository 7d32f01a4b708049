#pragma once

#include "ui/kit/Palette.h"

#include <QWidget>

#include <functional>

// A plain panel of the onboarding screens: its rectangle filled with one colour, rounded by a radius
// (0: square), the colour worked out for the appearance it is drawn in. Its children are laid out on
// it by whatever layout it is given. Takes no clicks of its own.
class RoundedFill : public QWidget
{
    Q_OBJECT
public:
    using Color = std::function<QColor(Appearance)>;

    RoundedFill(qreal radius, Color fill, QWidget* parent = nullptr);

    void setFill(Color fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The fill for the appearance the panel is drawn in now.
    QColor fill() const;

    qreal m_radius;
    Color m_fill;
};
