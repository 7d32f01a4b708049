#pragma once

#include "dictation/ProductJourney.h"
#include "ui/onboarding/ProductDemoView.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;
class RoundedFill;
class TintedLabel;
class TourDemoRow;
class TourInterestChip;

// The explore page of the product tour, at most 568 wide: the bar of interest chips, the list of the
// current demo's pair, the demo card and the demo's detail, each 24 in from the sides, 18 apart (10
// compact). It shows what it is told (showDemo) and reports the user's choices; the tour decides.
// A new card is built for every demo, so a demo starts afresh each time it is shown. The card's
// shadow is drawn here, under the card.
class TourExplorePage : public QWidget
{
    Q_OBJECT
public:
    using Demo = ProductJourney::Demo;
    using Interest = ProductJourney::Interest;

    TourExplorePage(ProductDemoView::Film film, QStringList localizations, bool compact, QWidget* parent = nullptr);

    static constexpr int maximumWidth = 568;
    static constexpr int sideInset = 24;
    static constexpr qreal chipBarRadius = 26;
    static constexpr int chipBarPadding = 5;
    static constexpr int chipSpacing = 6;
    static int spacing(bool compact) { return compact ? 10 : 18; }
    static int rowSpacing(bool compact) { return compact ? 6 : 8; }

    // Shows `demo`: its interest's chip selected, its pair listed with it current, its card and detail.
    void showDemo(Demo demo);
    void setCompact(bool compact);

signals:
    void interestChosen(ProductJourney::Interest interest);
    void demoPicked(ProductJourney::Demo demo);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The rows of the pair shown.
    QList<TourDemoRow*> rows() const;
    void buildRows();

    ProductDemoView::Film m_film;
    QStringList m_localizations;
    bool m_compact;
    Demo m_demo = Demo::interpretation;
    bool m_shown = false;

    QVBoxLayout* m_column = nullptr;
    RoundedFill* m_chipBar = nullptr;
    QList<TourInterestChip*> m_chips;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<QPointer<TourDemoRow>> m_rows;
    QHBoxLayout* m_cardRow = nullptr;
    QPointer<ProductDemoView> m_card;
    TintedLabel* m_detail = nullptr;
};
