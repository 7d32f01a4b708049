#pragma once

#include "ui/kit/Palette.h"

#include <QAbstractButton>

#include <functional>

// One interest on the product tour's interests page: a plain button drawn as a rounded card (radius
// 26) in the interest's tint at 13 %, holding the interest's symbol (26 px, in a box 38 wide), its
// title (18 px semibold) over its detail (14 px, the onboarding ink at 80 %, wrapped), and a chevron;
// symbol, title and chevron in the tint. Padded 20; only the rounded card takes clicks.
class TourInterestCard : public QAbstractButton
{
    Q_OBJECT
public:
    using Tint = std::function<QColor(Appearance)>;

    TourInterestCard(const QString& symbol, const QString& title, const QString& detail, Tint tint,
                     QWidget* parent = nullptr);

    static constexpr qreal cornerRadius = 26;
    static constexpr int padding = 20;
    static constexpr int symbolBox = 38;
    static constexpr qreal symbolPixels = 26;
    static constexpr int rowSpacing = 18;
    static constexpr int textSpacing = 8;
    static constexpr qreal chevronPixels = 14;
    static constexpr qreal fillOpacity = 0.13;
    static constexpr qreal detailOpacity = 0.8;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QColor tint() const;
    // The width the title and the detail are set in, for a card `width` wide.
    int textWidth(int width) const;
    int textHeight(int width) const;

    QString m_symbol;
    QString m_detail;
    Tint m_tint;
    QFont m_titleFont;
    QFont m_detailFont;
};
