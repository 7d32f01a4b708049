#pragma once

#include "ui/kit/KitLabel.h"

#include <QWidget>

// A label with an icon: a system symbol at the text's size followed by one line of plain text, both
// in one ink, the text cut at the end when the width runs short. For accessibility it is its text.
class SymbolLabel : public QWidget
{
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, const QString& text, qreal pixels, QFont::Weight weight, KitLabel::Ink ink,
                QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int spacing = 6;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The box the symbol is drawn in, as wide as it is tall.
    int symbolBox() const;

    QString m_symbol;
    QString m_text;
    qreal m_pixels;
    KitLabel::Ink m_ink;
};
