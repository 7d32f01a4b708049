#pragma once

#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"

#include <QAbstractButton>
#include <QWidget>

// A system symbol drawn at `size` logical pixels, centred in a fixed frame, in a palette ink or a
// colour of its own.
class SymbolView : public QWidget
{
    Q_OBJECT
public:
    SymbolView(const QString& symbol, qreal size, QSize frame, KitLabel::Ink ink, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    qreal symbolSize() const { return m_size; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_size;
    KitLabel::Ink m_ink;
    QColor m_color;
};

// A plain button that shows only a system symbol, its whole frame taking clicks.
class SymbolButton : public QAbstractButton
{
    Q_OBJECT
public:
    SymbolButton(const QString& symbol, qreal size, QSize frame, const QString& accessibleName,
                 QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_size;
    QSize m_frame;
};

// The ink of a palette role in an appearance.
QColor inkColor(KitLabel::Ink ink, Appearance appearance);
