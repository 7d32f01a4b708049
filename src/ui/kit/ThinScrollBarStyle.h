#pragma once

#include <QProxyStyle>

class QAbstractScrollArea;
class QScrollBar;

// The kit's one scroll bar: a thin rounded thumb on no track, without arrow buttons, in the primary
// ink of the appearance it is drawn in (deeper under the pointer and while dragged). Everything else
// is left to the desktop style. Every scroll area of every screen shows it.
class ThinScrollBarStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Gives both scroll bars of `area` the thin look.
    static void apply(QAbstractScrollArea* area);
    static void apply(QScrollBar* bar);
    // The one style the bars share, made on first use and owned by the application.
    static ThinScrollBarStyle* instance();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& pos,
                                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    // The bar's breadth, the thumb's breadth within it and its shortest length, in logical pixels.
    static constexpr int extent = 10;
    static constexpr int thumbBreadth = 6;
    static constexpr int thumbMinimum = 24;
    static constexpr qreal idleOpacity = 0.28;
    static constexpr qreal activeOpacity = 0.45;

private:
    ThinScrollBarStyle();
};
