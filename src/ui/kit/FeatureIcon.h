#pragma once

#include "ui/kit/Palette.h"

#include <QColor>
#include <QWidget>

// A system symbol at 0.42 × size on a tinted tile of size × size with corner radius 0.3 × size.
// Decorative: hidden from accessibility.
class FeatureIcon : public QWidget
{
    Q_OBJECT
public:
    FeatureIcon(const QString& symbol, const QColor& tint, qreal size, const QColor& foreground,
                QWidget* parent = nullptr);
    // A tile whose tint is a palette colour, resolved for the appearance it is drawn in.
    using TintOf = QColor (*)(Appearance);
    FeatureIcon(const QString& symbol, TintOf tint, qreal size, const QColor& foreground, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    // A tile whose mode follows a choice changes in place.
    void setSymbol(const QString& symbol, const QColor& tint);
    qreal symbolSize() const { return 0.42 * m_size; }
    qreal cornerRadius() const { return 0.3 * m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The tile's colour in the appearance it is drawn in now.
    QColor tint() const;

    QString m_symbol;
    QColor m_tint;
    TintOf m_tintOf = nullptr;
    qreal m_size;
    QColor m_foreground;
};
