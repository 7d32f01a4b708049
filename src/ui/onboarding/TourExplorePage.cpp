/*
 * Builds a page of interest chips, the rows of the chosen interest's demos, a demo card and a
 * detail text. Clicks on chips and rows only emit signals; the page changes when its owner calls
 * showDemo. That call selects the chip, updates or rebuilds the rows and replaces the card if the
 * demo changed. Demo values are grouped in twos, so half the value is the interest and the
 * remainder is the place within the pair. The page also paints the card's shadow.
 */
#include "ui/onboarding/TourExplorePage.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/TourTopics.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/RoundedFill.h"
#include "ui/onboarding/TintedLabel.h"
#include "ui/onboarding/TourDemoRow.h"
#include "ui/onboarding/TourInterestChip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A row layout that keeps its content `inset` in from both sides.
QHBoxLayout* inset(int inset)
{
    // Created without a parent; the page's column takes ownership when the layout is added to it.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(inset, 0, inset, 0);
    row->setSpacing(0);
    return row;
}

} // namespace

TourExplorePage::TourExplorePage(ProductDemoView::Film film, QStringList localizations, bool compact, QWidget* parent)
    : QWidget(parent), m_film(std::move(film)), m_localizations(std::move(localizations)), m_compact(compact)
{
    setObjectName(QStringLiteral("onboarding-explore"));
    setMaximumWidth(maximumWidth);
    // The detail text wraps, so the page's height depends on the width it is given.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);

    m_chipBar = new RoundedFill(
        chipBarRadius, [](Appearance a) { return OnboardingPalette::surface(a); }, this);
    m_chipBar->setObjectName(QStringLiteral("onboarding-interest-bar"));
    auto* chips = new QHBoxLayout(m_chipBar);
    chips->setContentsMargins(chipBarPadding, chipBarPadding, chipBarPadding, chipBarPadding);
    chips->setSpacing(chipSpacing);
    // The chips are appended in this order and showDemo finds them by index, so the list must run
    // in the order of the interests' integer values, starting at 0.
    for (const Interest interest : ProductJourney::allInterests) {
        auto* chip = new TourInterestChip(
            TourTopics::interestSymbol(interest), TourTopics::interestTitle(interest),
            [interest](Appearance a) { return Palette::tourHighlight(int(interest), a); }, compact, m_chipBar);
        chip->setObjectName(QStringLiteral("onboarding-interest-%1").arg(int(interest)));
        connect(chip, &QAbstractButton::clicked, this, [this, interest] { emit interestChosen(interest); });
        // Equal stretch shares the bar's spare width evenly among the chips.
        chips->addWidget(chip, 1);
        m_chips.append(chip);
    }
    QHBoxLayout* bar = inset(sideInset);
    bar->addWidget(m_chipBar);
    m_column->addLayout(bar);

    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(sideInset, 0, sideInset, 0);
    m_column->addLayout(m_rowsLayout);

    m_cardRow = inset(sideInset);
    m_column->addLayout(m_cardRow);

    m_detail = new TintedLabel(
        QString(), compact ? 14 : 16, QFont::Normal, [](Appearance a) { return Palette::secondary(a); }, this);
    m_detail->setObjectName(QStringLiteral("onboarding-demo-detail"));
    m_detail->setWordWrap(true);
    m_detail->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QHBoxLayout* detail = inset(sideInset);
    detail->addWidget(m_detail);
    m_column->addLayout(detail);

    // Comes after the layouts and the detail label are made, because it uses them without checking
    // for null. There are no rows or card yet.
    setCompact(compact);
    KitPainting::followEnvironment(this);
}

// Leaves out entries whose row has been destroyed, so callers need no null checks.
QList<TourDemoRow*> TourExplorePage::rows() const
{
    QList<TourDemoRow*> rows;
    for (const QPointer<TourDemoRow>& row : m_rows) {
        if (row) {
            rows.append(row);
        }
    }
    return rows;
}

void TourExplorePage::showDemo(Demo demo)
{
    // Both comparisons need the previous demo, so they come before m_demo is overwritten. Values 2
    // and 3 share pair 1, while 3 and 4 do not share one. Nothing counts as the same before the
    // first demo is shown.
    const bool samePair = m_shown && int(demo) / 2 == int(m_demo) / 2;
    const bool sameDemo = m_shown && demo == m_demo;
    m_demo = demo;
    m_shown = true;

    const int interest = int(demo) / 2;
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chips[i]->setSelected(i == interest);
    }
    // Within a pair the rows stay and only the current mark moves. They are found by object name,
    // so this pattern must match the one in buildRows.
    if (samePair) {
        for (TourDemoRow* row : rows()) {
            row->setCurrent(row->objectName() == QStringLiteral("onboarding-demo-%1").arg(int(demo)));
        }
    } else {
        buildRows();
    }
    m_detail->setText(TourTopics::demoDetail(demo));
    // Showing the same demo again keeps its card, and with it whatever the card is doing.
    if (sameDemo && m_card) {
        return;
    }

    // The card belongs to its demo: another demo gets a new card, with its own film and choices.
    if (m_card) {
        // Taken out of the layout and hidden at once, so the old card takes no room beside the new
        // one while its deletion waits for the event loop.
        m_cardRow->removeWidget(m_card);
        m_card->hide();
        m_card->deleteLater();
    }
    m_card = new ProductDemoView(demo, m_compact, m_film, m_localizations, this);
    m_cardRow->addWidget(m_card);
    // A child created under a visible parent starts hidden. If the page is not visible yet, the
    // card appears together with it.
    if (isVisible()) {
        m_card->show();
    }
    // The shadow lies on the page, outside the card's own painting, so the page has to repaint for
    // a new card.
    update();
}

// Replaces all rows with those of the pair that m_demo belongs to, so m_demo must be set before
// the call.
void TourExplorePage::buildRows()
{
    // The clicked row may be the one going: it goes once its click has returned.
    for (const QPointer<TourDemoRow>& row : m_rows) {
        if (row) {
            m_rowsLayout->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
    }
    // Forgets the old rows now, although they still exist until the event loop deletes them;
    // otherwise rows() would go on returning them.
    m_rows.clear();
    const int pair = int(m_demo) / 2;
    for (const Demo demo : ProductJourney::allDemos) {
        if (int(demo) / 2 != pair) {
            continue;
        }
        const auto interest = Interest(pair);
        auto* row = new TourDemoRow(
            int(demo) % 2 + 1, TourTopics::demoTitle(demo),
            [interest](Appearance a) { return Palette::tourHighlight(int(interest), a); }, m_compact, this);
        row->setObjectName(QStringLiteral("onboarding-demo-%1").arg(int(demo)));
        row->setCurrent(demo == m_demo);
        // Only reports the choice; the current mark moves when showDemo is called.
        connect(row, &QAbstractButton::clicked, this, [this, demo] { emit demoPicked(demo); });
        m_rowsLayout->addWidget(row);
        if (isVisible()) {
            row->show();
        }
        m_rows.append(row);
    }
}

void TourExplorePage::setCompact(bool compact)
{
    // Kept as well as applied, because rows and cards made later are built with it.
    m_compact = compact;
    m_column->setSpacing(spacing(compact));
    m_rowsLayout->setSpacing(rowSpacing(compact));
    for (TourInterestChip* chip : m_chips) {
        chip->setCompact(compact);
    }
    for (TourDemoRow* row : rows()) {
        row->setCompact(compact);
    }
    if (m_card) {
        m_card->setCompact(compact);
    }
    m_detail->setFont(KitPainting::font(compact ? 14 : 16));
    updateGeometry();
}

void TourExplorePage::paintEvent(QPaintEvent*)
{
    // Without a visible card there is nothing to cast a shadow.
    if (!m_card || !m_card->isVisible()) {
        return;
    }
    QPainter painter(this);
    // The card is a child of the page, so its geometry is already in the page's coordinates.
    // Children paint over their parent, which leaves the shadow behind the card.
    m_card->paintShadow(painter, QRectF(m_card->geometry()));
}
