#pragma once

#include "ui/kit/Palette.h"

#include <QAbstractButton>

#include <functional>

// One demo in the list of the product tour's explore page: a plain button holding a step badge (its
// number, 12 px bold, centred on a 25 × 25 circle of the onboarding blue at 9 %), the demo's title
// (15 px semibold), and on the current row a check mark, padded 14 (8 compact). The current row is
// drawn in its interest's tint on the tint at 13 %, and carries the selected state for assistive
// technology; the others in the secondary colour on the onboarding surface. Radius 17.
class TourDemoRow : public QAbstractButton
{
    Q_OBJECT
public:
    using Tint = std::function<QColor(Appearance)>;

    TourDemoRow(int number, const QString& title, Tint tint, bool compact, QWidget* parent = nullptr);

    static constexpr qreal cornerRadius = 17;
    static constexpr int badgeEdge = 25;
    static constexpr qreal badgeFill = 0.09;
    static constexpr qreal currentFill = 0.13;
    static constexpr int spacing = 10;
    static constexpr qreal checkPixels = 15;
    static int padding(bool compact) { return compact ? 8 : 14; }

    void setCurrent(bool current) { setChecked(current); }
    void setCompact(bool compact);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    bool isCurrent() const { return isChecked(); }
    // The colour the badge's number, the title and the check mark are drawn in now.
    QColor foreground() const;
    QColor tint() const;

    int m_number;
    Tint m_tint;
    bool m_compact;
    QFont m_badgeFont;
};
