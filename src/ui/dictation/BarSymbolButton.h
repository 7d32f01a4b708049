#pragma once

#include <QAbstractButton>
#include <QColor>

// A control of the floating bar made of one system symbol, never taking the keyboard focus. The
// circular looks sit on a 32 × 32 circle (the accent for the prominent one, faint white else);
// the bare look is the symbol alone, dimmer, in a 26 × 32 frame (the more-options button). The
// title is its tooltip and its accessible name.
class BarSymbolButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Look
    {
        circle,
        prominentCircle,
        bare,
    };

    BarSymbolButton(const QString& symbol, const QString& title, Look look, QWidget* parent = nullptr);

    Look look() const { return m_look; }
    QString symbol() const { return m_symbol; }
    // The fill of the circle in the appearance the button is drawn in; none for the bare look.
    QColor circleColor() const;

    static constexpr int circleSide = 32;
    static constexpr QSize bareFrame{26, 32};
    static constexpr qreal symbolPixels = 13;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    Look m_look;
};
