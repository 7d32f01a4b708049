/*
 * Builds the tour's window contents once, then replaces only the page in the middle as the journey
 * moves. A click goes to the model's journey operations and changes nothing here directly; the
 * model's change signal comes back to journeyChanged, which either builds a new page or switches
 * the demo on the page shown, then refreshes the bar and footer. The page last built is remembered
 * so that the two cases can be told apart. A page change also starts a fade that is advanced by
 * the environment's frame ticker and detaches from it once complete.
 */
#include "ui/onboarding/ProductOnboardingView.h"

#include "dictation/AppModel.h"
#include "ui/kit/FeatureControl.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/TourTopics.h"
#include "ui/onboarding/BridgeWelcomeBackground.h"
#include "ui/onboarding/JourneyHeading.h"
#include "ui/onboarding/JourneyProgress.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/OnboardingPrimaryButton.h"
#include "ui/onboarding/ReadyToExploreArtwork.h"
#include "ui/onboarding/TourExplorePage.h"
#include "ui/onboarding/TourInterestCard.h"
#include "ui/onboarding/TourPageArea.h"
#include "ui/onboarding/TourTextButton.h"
#include "ui/onboarding/TourWelcomeArtwork.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

using Page = ProductJourney::Page;
using Demo = ProductJourney::Demo;
using Interest = ProductJourney::Interest;

namespace {

// `child` as wide as it may be up to `maximumWidth`, in the middle of the width it is given.
QHBoxLayout* centredAtMost(QWidget* child, int maximumWidth)
{
    // The row has no parent, so the caller must add it to a layout, which then takes ownership.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    child->setMaximumWidth(maximumWidth);
    QSizePolicy policy = child->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    child->setSizePolicy(policy);
    // The child takes the width first; what is left past its maximum goes to both sides alike.
    row->addStretch(0);
    row->addWidget(child, 1);
    row->addStretch(0);
    return row;
}

// A page that fills the page area and holds `column` in its middle, at most `maximumWidth` wide.
QWidget* centredPage(QWidget* column, int maximumWidth)
{
    auto* page = new QWidget;
    auto* rows = new QVBoxLayout(page);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The page takes ownership of the column here, so deleting the page later deletes everything
    // built in it.
    column->setParent(page);
    // Equal stretches above and below share the spare height, which keeps the column in the
    // vertical middle.
    rows->addStretch(1);
    rows->addLayout(centredAtMost(column, maximumWidth));
    rows->addStretch(1);
    return page;
}

} // namespace

ProductOnboardingView::ProductOnboardingView(AppModel* model, ProductDemoView::Film film, QStringList localizations,
                                             QWidget* parent)
    : QWidget(parent), m_model(model), m_film(std::move(film)), m_localizations(std::move(localizations))
{
    setObjectName(QStringLiteral("onboarding"));
    // It takes the focus (so that Return reaches the primary button) and so has a name to be read by.
    setAccessibleName(tr("Product tour"));
    // A click on the tour's background brings the keyboard (and so Return) back to it.
    setFocusPolicy(Qt::ClickFocus);

    // Behind everything on the welcome page.
    m_welcomeBackground = new BridgeWelcomeBackground(this);
    m_welcomeBackground->setObjectName(QStringLiteral("onboarding-welcome-background"));
    // The background is in no layout: lowering it keeps it under its sibling widgets, and
    // resizeEvent gives it its size.
    m_welcomeBackground->lower();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(barInset, 8, barInset, 8);
    m_back = new FeatureControl(tr("Back"), "chevron.backward"_symbol, FeatureControl::Kind::action, this);
    m_back->setObjectName(QStringLiteral("onboarding-back"));
    // Hidden on the welcome page, where it still holds its place in the bar.
    QSizePolicy keepsPlace = m_back->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    m_back->setSizePolicy(keepsPlace);
    m_skip = new TourTextButton(tr("Skip"), this);
    m_skip->setObjectName(QStringLiteral("onboarding-skip"));
    top->addWidget(m_back, 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(m_skip, 0, Qt::AlignVCenter);
    column->addLayout(top);

    m_area = new TourPageArea(this);
    m_area->setObjectName(QStringLiteral("onboarding-page-area"));
    // The only item with a stretch factor, so the page area gets the height that the top bar and
    // the footer leave.
    column->addWidget(m_area, 1);

    // The button's shadow reaches past its shape into the footer's margins, as a shadow does: the
    // margins are measured from the shape.
    const QMargins shadow = OnboardingPrimaryButton::shadowMargins();
    auto* footer = new QVBoxLayout;
    // For example, with a left shadow margin of 10 the layout margin becomes 28 - 10 = 18, and the
    // button's shape still starts 28 from the edge.
    footer->setContentsMargins(barInset - shadow.left(), 12 - shadow.top(), barInset - shadow.right(),
                               26 - shadow.bottom());
    auto* footerColumn = new QWidget(this);
    auto* footerItems = new QVBoxLayout(footerColumn);
    footerItems->setContentsMargins(0, 0, 0, 0);
    // Clamped at 0 because Qt reads a negative layout spacing as a request for the style's default
    // spacing. The gap of 14 is likewise measured to the button's shape, not to its shadow.
    footerItems->setSpacing(std::max(0, 14 - shadow.top()));
    m_progress = new JourneyProgress(0, demoCount, footerColumn);
    m_progress->setObjectName(QStringLiteral("onboarding-progress"));
    m_next = new OnboardingPrimaryButton(QString(), footerColumn);
    m_next->setObjectName(QStringLiteral("onboarding-next"));
    footerItems->addWidget(m_progress, 0, Qt::AlignHCenter);
    footerItems->addWidget(m_next);
    // The shadow margins are added to the limit so that the button's shape itself can reach 440.
    footer->addLayout(centredAtMost(footerColumn, footerMaximumWidth + shadow.left() + shadow.right()));
    column->addLayout(footer);

    // Return anywhere in the tour presses the primary button.
    m_next->clickOnReturnWithin(this);

    connect(m_back, &QAbstractButton::clicked, this, &ProductOnboardingView::back);
    connect(m_skip, &QAbstractButton::clicked, this, &ProductOnboardingView::skip);
    connect(m_next, &QAbstractButton::clicked, this, &ProductOnboardingView::next);
    connect(m_area, &TourPageArea::heightChanged, this, &ProductOnboardingView::heightMeasured);
    // Without a model the tour still builds: journey() then yields a default position and the
    // controls' handlers do nothing.
    if (m_model) {
        connect(m_model, &AppModel::productJourneyChanged, this, &ProductOnboardingView::journeyChanged);
    }
    KitPainting::followEnvironment(this);
    // The first page appears at full opacity; only later page changes fade.
    showPage(false);
    refreshControls();
}

ProductOnboardingView::~ProductOnboardingView() = default;

QString ProductOnboardingView::headingTitle(Page page)
{
    switch (page) {
    case Page::welcome:
        return tr("Welcome to Quibrel");
    case Page::interests:
        return tr("Something for you.");
    case Page::explore:
        return {};
    case Page::ready:
        return tr("Try it. Make yourself at home.");
    }
    // Reached only for a value outside the enumerators. With no default case, compilers can warn
    // when a new page is not handled here.
    return {};
}

QString ProductOnboardingView::headingDetail(Page page)
{
    switch (page) {
    case Page::welcome:
        return tr("Connect hearts and minds across every language barrier");
    case Page::interests:
    case Page::explore:
        return {};
    case Page::ready:
        return tr("Continue with your Quibrel account. Set up permissions only when you need a feature.");
    }
    return {};
}

// On the explore page the label depends on the demo as well, so it has to be recomputed when the
// demo changes and not only when the page does.
QString ProductOnboardingView::primaryTitle(const ProductJourney& journey)
{
    switch (journey.page) {
    case Page::welcome:
        return tr("Hello there");
    case Page::interests:
        return tr("Learn more");
    case Page::explore:
        return journey.demo == Demo::read ? tr("Continue") : tr("Next");
    case Page::ready:
        return tr("Start exploring");
    }
    return {};
}

ProductJourney ProductOnboardingView::journey() const
{
    // The fallback lets callers read a position without checking, but it also makes an ended tour
    // look like one at its start. Code that must tell them apart checks the model's optional
    // first, as journeyChanged does.
    return m_model ? m_model->productJourney().value_or(ProductJourney{}) : ProductJourney{};
}

double ProductOnboardingView::pageFade() const
{
    // The value is computed for the moment of the call, so two calls during a fade can differ.
    return m_fade.value(KitEnvironment::current().now());
}

void ProductOnboardingView::back()
{
    // The model pointer is a QPointer and turns null if the model is destroyed first. The view is
    // not updated here; that happens when the model announces the new position.
    if (m_model) {
        m_model->journeys()->stepBackProductJourney();
    }
}

void ProductOnboardingView::skip()
{
    if (m_model) {
        m_model->journeys()->skipProductJourney();
    }
}

void ProductOnboardingView::next()
{
    if (m_model) {
        m_model->journeys()->advanceProductJourney();
    }
}

void ProductOnboardingView::chooseInterest(Interest interest)
{
    if (m_model) {
        m_model->journeys()->chooseProductInterest(interest);
    }
}

void ProductOnboardingView::pickDemo(Demo demo)
{
    if (m_model) {
        m_model->journeys()->showProductDemo(demo);
    }
}

void ProductOnboardingView::journeyChanged()
{
    // The tour is on its way out once the journey is gone: it keeps showing where it was.
    if (!m_model || !m_model->productJourney()) {
        return;
    }
    const ProductJourney current = journey();
    // Compares with the page built, not with a previous journey. Going from one demo to the next
    // keeps the explore page and its widgets, while going from interests to explore builds a new
    // page.
    if (current.page != m_builtPage) {
        showPage(true);
    } else if (m_explore) {
        m_explore->showDemo(current.demo);
    }
    // Needed in both cases, since the progress and the primary label also follow the demo.
    refreshControls();
}

void ProductOnboardingView::heightMeasured(int height)
{
    // A height of 589 is compact and 590 is not.
    const bool compact = height < compactBelow;
    if (compact == m_compact) {
        return;
    }
    // Stored even when no explore page is up, because buildPage hands it to the next one.
    m_compact = compact;
    if (m_explore) {
        m_explore->setCompact(compact);
    }
}

void ProductOnboardingView::showPage(bool animated)
{
    const ProductJourney current = journey();
    // The old page may hold the control whose click moved the tour: it goes once that has returned.
    if (m_page) {
        // Hidden at once because the deferred deletion leaves the old page alive until control is
        // back in the event loop.
        m_page->hide();
        m_page->deleteLater();
    }
    m_builtPage = current.page;
    m_page = buildPage(current.page);
    m_page->setObjectName(QStringLiteral("onboarding-page"));
    m_fadeEffect = new QGraphicsOpacityEffect(m_page);
    // Starts disabled so that a page shown without a fade is painted directly; pageFadeFrame
    // enables it while a fade runs.
    m_fadeEffect->setEnabled(false);
    m_page->setGraphicsEffect(m_fadeEffect);
    m_area->setPage(m_page);
    // The background belongs to the tour and not to the page, so it appears and disappears at once
    // and takes no part in the fade.
    m_welcomeBackground->setVisible(current.page == Page::welcome);
    update();

    if (!animated) {
        m_fade.jump(1.0);
        return;
    }
    KitEnvironment& environment = KitEnvironment::current();
    // Set back to 0 first, as the last fade left the value at or on its way to 1.
    m_fade.jump(0.0);
    // If the page changes again during a fade, the existing connection is still held and is
    // reused, so a frame never runs the handler twice.
    if (!m_fadeFrames) {
        m_fadeFrames = connect(&environment.ticker(), &FrameTicker::frame, this, &ProductOnboardingView::pageFadeFrame);
    }
    environment.animate(m_area, m_fade, 1.0, pageFadeDuration, Easing::easeInOut);
    // Applies the starting opacity before the first tick; otherwise the new page could be painted
    // once at full strength with its effect still disabled. If the animation is already at its
    // target, this call also ends the fade.
    pageFadeFrame();
}

// At a value of 0.4 the page is drawn through the effect at that opacity and the ticker stays
// connected. At 1.0 the effect is switched off and the connection dropped.
void ProductOnboardingView::pageFadeFrame()
{
    const double shown = pageFade();
    const bool arrived = shown >= m_fade.target();
    if (m_fadeEffect) {
        m_fadeEffect->setOpacity(shown);
        // Drawn without the effect once it has arrived: nothing of it costs anything at rest.
        m_fadeEffect->setEnabled(!arrived);
    }
    if (arrived && m_fadeFrames) {
        disconnect(m_fadeFrames);
        // Cleared so that the next showPage sees no connection and makes a new one.
        m_fadeFrames = {};
    }
}

QWidget* ProductOnboardingView::buildPage(Page page)
{
    // The old page is only scheduled for deletion, so these guarded pointers have not cleared
    // themselves yet. Without the reset, m_explore would still point into the hidden page after
    // leaving it, and later demo or height changes would go there.
    m_heading = nullptr;
    m_artwork = nullptr;
    m_explore = nullptr;
    const ProductJourney current = journey();

    if (page == Page::explore) {
        auto* explore = new TourExplorePage(m_film, m_localizations, m_compact);
        connect(explore, &TourExplorePage::interestChosen, this, &ProductOnboardingView::chooseInterest);
        connect(explore, &TourExplorePage::demoPicked, this, &ProductOnboardingView::pickDemo);
        // The new page is given the current demo here because journeyChanged calls showDemo only
        // when the page stays the same.
        explore->showDemo(current.demo);
        m_explore = explore;
        // Widened to the whole area and centred in it.
        return centredPage(explore, TourExplorePage::maximumWidth);
    }

    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(barInset, 12, barInset, 12);
    stack->setSpacing(24);
    switch (page) {
    case Page::welcome: {
        auto* artwork = new TourWelcomeArtwork(content);
        artwork->setObjectName(QStringLiteral("onboarding-welcome-artwork"));
        // The 14 below the artwork's frame lie within the drawing's own growth past that frame.
        stack->addWidget(artwork, 0, Qt::AlignHCenter);
        m_artwork = artwork;
        break;
    }
    case Page::ready: {
        auto* artwork = new ReadyToExploreArtwork(true, content);
        artwork->setObjectName(QStringLiteral("onboarding-ready-artwork"));
        auto* padded = new QVBoxLayout;
        // These 14 add to the stack's spacing of 24, which puts the heading 38 below the artwork's
        // frame.
        padded->setContentsMargins(0, 0, 0, 14);
        padded->addWidget(artwork, 0, Qt::AlignHCenter);
        stack->addLayout(padded);
        m_artwork = artwork;
        break;
    }
    // No artwork on the interests page, so m_artwork stays null. The explore page has already
    // returned above.
    case Page::interests:
    case Page::explore:
        break;
    }

    auto* heading = new JourneyHeading(headingTitle(page), headingDetail(page), false, content);
    heading->setObjectName(QStringLiteral("onboarding-heading"));
    stack->addWidget(heading);
    m_heading = heading;

    if (page == Page::interests) {
        auto* cards = new QVBoxLayout;
        cards->setSpacing(14);
        for (const Interest interest : ProductJourney::allInterests) {
            auto* card = new TourInterestCard(
                TourTopics::interestSymbol(interest), TourTopics::interestTitle(interest),
                TourTopics::interestDetail(interest),
                [interest](Appearance a) { return Palette::tourHighlight(int(interest), a); }, content);
            card->setObjectName(QStringLiteral("onboarding-interest-%1").arg(int(interest)));
            // The interest is captured by value, as the loop variable is gone by the time the card
            // is clicked.
            connect(card, &QAbstractButton::clicked, this, [this, interest] { chooseInterest(interest); });
            cards->addWidget(card);
        }
        stack->addLayout(cards);
    }
    // The limit of 560 includes the side margins of 28, which leaves at most 504 for the heading
    // and cards.
    return centredPage(content, pageMaximumWidth);
}

void ProductOnboardingView::refreshControls()
{
    const ProductJourney current = journey();
    const bool welcome = current.page == Page::welcome;
    // On the welcome page Back is neither seen, nor pressed, nor read out.
    m_back->setVisible(!welcome);
    m_back->setEnabled(!welcome);

    m_skip->setTitle(current.replay ? tr("Close") : tr("Skip"));
    // Concealed only on the welcome page of a first run. A replay offers Close from its welcome
    // page on.
    m_skip->setConcealed(!current.replay && welcome);

    const QString primary = primaryTitle(current);
    // Skips the relayout when the label stays the same, as between two demos that both show
    // "Next". The accessible name is set together with the text so the two cannot drift apart.
    if (m_next->text() != primary) {
        m_next->setText(primary);
        m_next->setAccessibleName(primary);
        m_next->updateGeometry();
    }

    const bool explore = current.page == Page::explore;
    m_progress->setVisible(explore);
    // Updated even while hidden, so the dots are already right when the explore page comes up.
    m_progress->setProgress(int(current.demo), demoCount);
}

void ProductOnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The keyboard comes to the tour, so that Return reaches the primary button.
    if (!hasFocus() && !isAncestorOf(QApplication::focusWidget())) {
        setFocus(Qt::OtherFocusReason);
    }
}

void ProductOnboardingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Runs for a hidden background too, so it already has the right size when the welcome page
    // returns.
    m_welcomeBackground->setGeometry(rect());
}

void ProductOnboardingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fills the whole widget beneath its children, with the appearance looked up at each paint.
    painter.fillRect(rect(), OnboardingPalette::background(appearanceOf(this)));
}
