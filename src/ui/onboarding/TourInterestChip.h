#pragma once

#include "ui/kit/Palette.h"

#include <QAbstractButton>

#include <functional>

// One interest in the chip bar of the product tour's explore page: a plain button holding the
// interest's symbol (22 px, 18 compact) over its title (14 px semibold), padded 13 (8 compact) above
// and below. Selected, it is drawn in the interest's tint on the tint at 16 % (radius 22) and carries
// the selected state for assistive technology; otherwise in the onboarding ink at 65 % on nothing.
class TourInterestChip : public QAbstractButton
{
    Q_OBJECT
public:
    using Tint = std::function<QColor(Appearance)>;

    TourInterestChip(const QString& symbol, const QString& title, Tint tint, bool compact, QWidget* parent = nullptr);

    static constexpr qreal cornerRadius = 22;
    static constexpr qreal fillOpacity = 0.16;
    static constexpr qreal idleOpacity = 0.65;
    static qreal symbolPixels(bool compact) { return compact ? 18 : 22; }
    static int verticalPadding(bool compact) { return compact ? 8 : 13; }
    static int spacing(bool compact) { return compact ? 5 : 8; }

    void setSelected(bool selected) { setChecked(selected); }
    void setCompact(bool compact);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    bool isSelected() const { return isChecked(); }
    // The colour the symbol and title are drawn in now.
    QColor foreground() const;
    QColor tint() const;

    QString m_symbol;
    Tint m_tint;
    bool m_compact;
};
