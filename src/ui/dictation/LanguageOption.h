#pragma once

#include <QAbstractButton>

// One choice of the guide's language step, drawn as a whole: its symbol (20 px in a 26 px box), its
// title (15 px, medium), and at the far end the selection mark, a filled accent check when selected
// and an empty secondary circle otherwise; padded 18 on a rounded rectangle of radius 14, filled
// with the accent at 8 % and bordered in the accent when selected, on the surface with a hairline
// border otherwise. The whole rectangle, padding included, takes clicks.
class LanguageOption : public QAbstractButton
{
    Q_OBJECT
public:
    LanguageOption(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    void setSelected(bool selected) { setChecked(selected); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int padding = 18;
    static constexpr int spacing = 12;
    static constexpr int symbolBox = 26;
    static constexpr qreal symbolPixels = 20;
    static constexpr qreal titlePixels = 15;
    static constexpr qreal markPixels = 20;
    static constexpr qreal cornerRadius = 14;
    static constexpr qreal selectedFillOpacity = 0.08;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Choosing is done by the action: a click never unselects.
    void nextCheckState() override {}

private:
    // The fill and the border as they are drawn now.
    QColor fillColor() const;
    QColor borderColor() const;
    // Where the selection mark is drawn.
    QRectF markRect() const;

    bool isSelected() const { return isChecked(); }
    int contentHeight() const;

    QString m_symbol;
};
