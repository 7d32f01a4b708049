#pragma once

#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"

#include <QToolButton>

#include <functional>

// A plain button of a system symbol with, unless it shows the icon only, its text beside it, drawn
// in the kit's palette instead of the desktop style's: the symbol and the text take one ink of the
// appearance the button is drawn in, so they read on light and dark surfaces alike. An optional
// rounded fill lies behind them. Pressed it dims, disabled it fades. A menu opens as a tool button's
// does, without an indicator.
class PlainToolButton : public QToolButton
{
    Q_OBJECT
public:
    // `symbolSize`: the symbol's size in logical pixels.
    PlainToolButton(const QString& symbol, qreal symbolSize, KitLabel::Ink ink, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    KitLabel::Ink ink() const { return m_ink; }
    void setInk(KitLabel::Ink ink);

    // What fills the rounded rectangle of `radius` behind the content in an appearance (a
    // transparent colour: nothing); no function: no fill.
    using Fill = std::function<QColor(Appearance)>;
    void setFill(Fill fill, qreal radius);

    // Space left and right of the content.
    void setPadding(int padding);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Between the symbol and the text.
    static constexpr int gap = 4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool showsText() const;
    // The colour the symbol and the text are drawn in now.
    QColor inkColor() const;
    // The fill drawn now; transparent without one.
    QColor fillColor() const;

    QString m_symbol;
    qreal m_symbolSize;
    KitLabel::Ink m_ink;
    Fill m_fill;
    qreal m_radius = 0;
    int m_padding = 0;
};
