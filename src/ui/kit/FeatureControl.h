#pragma once

#include <QAbstractButton>

// A round icon button (38 × 38, its symbol at 16 px) with a tooltip and, as a toggle, a selected
// state: accent on an accent circle at 12 % when selected, else secondary on the primary colour at
// 4.5 % (9 % under the pointer); drawn at 35 % opacity when disabled and 60 % while pressed.
class FeatureControl : public QAbstractButton
{
    Q_OBJECT
public:
    // An action (Back, Settings) reads as a push button; a toggle reads as a toggle with its state.
    enum class Kind
    {
        action,
        toggle,
    };

    FeatureControl(const QString& title, const QString& symbol, Kind kind = Kind::action, QWidget* parent = nullptr);

    // Only a toggle holds a selected state, its checked state; an action stays unselected.
    void setSelected(bool selected) { setChecked(selected); }
    QString symbol() const { return m_symbol; }
    // A control whose meaning follows a state (one layout or the other) changes in place.
    void setSymbol(const QString& symbol);
    // The tooltip and the accessible name.
    void setTitle(const QString& title);
    QSize sizeHint() const override { return {edge, edge}; }

    static constexpr int edge = 38;
    static constexpr qreal symbolPixels = 16;
    static constexpr qreal selectedFill = 0.12;
    static constexpr qreal idleFill = 0.045;
    static constexpr qreal hoveredFill = 0.09;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void nextCheckState() override {}
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    bool m_hovered = false;
};
