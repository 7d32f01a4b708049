#include "ArtworkProbes.h"

#include "support/AppModelFixture.h"
#include "support/AppModelTesting.h"
#include "support/FindWidget.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/FeatureControl.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/onboarding/BridgeWelcomeBackground.h"
#include "ui/onboarding/JourneyHeading.h"
#include "ui/onboarding/JourneyProgress.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/OnboardingPrimaryButton.h"
#include "ui/onboarding/ProductDemoView.h"
#include "ui/onboarding/ProductOnboardingView.h"
#include "ui/onboarding/RoundedFill.h"
#include "ui/onboarding/SceneArtwork.h"
#include "ui/onboarding/TintedLabel.h"
#include "ui/onboarding/TourDemoRow.h"
#include "ui/onboarding/TourExplorePage.h"
#include "ui/onboarding/TourInterestCard.h"
#include "ui/onboarding/TourInterestChip.h"
#include "ui/onboarding/TourPageArea.h"
#include "ui/onboarding/TourTextButton.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLayout>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using namespace std::chrono_literals;
using Page = ProductJourney::Page;
using Demo = ProductJourney::Demo;

QColor productTourTestOnboardingBackground(bool dark)
{
    return OnboardingPalette::background(dark ? Appearance::dark : Appearance::light);
}

// Every element assistive technology reads below `root`, with its role and name.
void collect(QAccessibleInterface* root, std::vector<std::pair<QAccessible::Role, QString>>& out)
{
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (!child || child->state().invisible) {
            continue;
        }
        out.emplace_back(child->role(), child->text(QAccessible::Name));
        collect(child, out);
    }
}

// The tour over the central model of fakes at start-up (a signed-out user who has not seen the tour),
// the kit on the model's clock, in a window of the main window's default size. The media demos show
// the film's poster.
class ProductTourTest : public AppModelFixture
{
public:
    void SetUp() override
    {
        source->setColorScheme(AppearanceSource::ColorScheme::light);
        environment.install();
        start();
        ASSERT_EQ(model->productJourney(), ProductJourney{});
        QObject::connect(model.get(), &AppModel::productJourneyChanged, [this] { ++writes; });
    }

    void open(QSize size = QSize(1000, 730))
    {
        ProductDemoView::Film film{{}, clock};
        tour = std::make_unique<ProductOnboardingView>(model.get(), film, QStringList{QStringLiteral("en")});
        tour->resize(size);
        tour->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tour.get()));
    }

    // Lets every fade finish.
    void settleFade()
    {
        clock->advance(ProductOnboardingView::pageFadeDuration + 20ms);
        QCoreApplication::processEvents();
    }

    ProductJourney journey() const { return model->productJourney().value_or(ProductJourney{}); }

    template <typename W = QWidget>
    W* find(const QString& name) const
    {
        // The page that is going may still be there until the event loop turns: the shown one counts.
        for (W* widget : tour->findChildren<W*>(name)) {
            if (widget->isVisibleTo(tour.get())) {
                return widget;
            }
        }
        return nullptr;
    }

    // The tour's parts, found by their names as a user finds them on screen.
    FeatureControl* backButton() const { return ::find<FeatureControl>(tour.get(), QStringLiteral("onboarding-back")); }
    JourneyProgress* progress() const
    {
        return ::find<JourneyProgress>(tour.get(), QStringLiteral("onboarding-progress"));
    }
    TourTextButton* skipButton() const { return ::find<TourTextButton>(tour.get(), QStringLiteral("onboarding-skip")); }
    // Whether Skip (or Close) is seen: concealed, it draws nothing of itself, not even its title.
    bool skipIsSeen() const
    {
        TourTextButton* button = skipButton();
        QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) != 0) {
                    return true;
                }
            }
        }
        return false;
    }
    OnboardingPrimaryButton* nextButton() const
    {
        return ::find<OnboardingPrimaryButton>(tour.get(), QStringLiteral("onboarding-next"));
    }
    QWidget* pageArea() const { return ::find(tour.get(), QStringLiteral("onboarding-page-area")); }
    QWidget* welcomeBackground() const { return ::find(tour.get(), QStringLiteral("onboarding-welcome-background")); }
    QWidget* page() const { return find(QStringLiteral("onboarding-page")); }
    JourneyHeading* heading() const { return find<JourneyHeading>(QStringLiteral("onboarding-heading")); }
    QWidget* artwork() const
    {
        QWidget* welcome = find(QStringLiteral("onboarding-welcome-artwork"));
        return welcome != nullptr ? welcome : find(QStringLiteral("onboarding-ready-artwork"));
    }
    TourExplorePage* explorePage() const { return find<TourExplorePage>(QStringLiteral("onboarding-explore")); }
    ProductDemoView* demoView() const { return find<ProductDemoView>(QStringLiteral("product-demo")); }
    // The explore page's interest chips, in their order.
    TourInterestChip* chip(int index) const
    {
        return find<TourInterestChip>(QStringLiteral("onboarding-interest-%1").arg(index));
    }
    // The demo rows of the pair shown, top to bottom (a left pair's rows wait, hidden, for deletion).
    QList<TourDemoRow*> demoRows() const
    {
        QList<TourDemoRow*> rows;
        for (const Demo demo : ProductJourney::allDemos) {
            if (auto* row = find<TourDemoRow>(QStringLiteral("onboarding-demo-%1").arg(int(demo)))) {
                rows.append(row);
            }
        }
        return rows;
    }
    // The colour a demo row draws its title and check mark in: its most inked pixel against its own
    // fill past the number's badge, clear of the focus ring along its edge.
    static QColor ink(TourDemoRow& row)
    {
        const QImage image = renderOver(row, onboardingBackground(false));
        const QColor fill = image.pixelColor(6, row.height() / 2);
        QColor inked = fill;
        int farthest = -1;
        for (int y = 6; y < image.height() - 6; ++y) {
            for (int x = TourDemoRow::padding(false) + TourDemoRow::badgeEdge + 2; x < image.width() - 6; ++x) {
                const QColor c = image.pixelColor(x, y);
                const int distance = std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) +
                                     std::abs(c.blue() - fill.blue());
                if (distance > farthest) {
                    farthest = distance;
                    inked = c;
                }
            }
        }
        return inked;
    }
    // Whether `row` draws as a row numbered `number` of the keyboard pair with its title, size and
    // state does, apart from the focus ring along its edge.
    static bool drawnAsNumber(TourDemoRow& row, int number)
    {
        for (const bool compact : {false, true}) {
            TourDemoRow twin(
                number, row.text(),
                [](Appearance a) { return Palette::tourHighlight(int(ProductJourney::Interest::keyboard), a); },
                compact);
            if (twin.sizeHint().height() != row.height()) {
                continue;
            }
            twin.setChecked(row.isChecked());
            twin.resize(row.size());
            const QRect inner = row.rect().adjusted(4, 4, -4, -4);
            return differingPixels(renderOver(row, onboardingBackground(false)).copy(inner),
                                   renderOver(twin, onboardingBackground(false)).copy(inner)) == 0;
        }
        return false;
    }
    // Whether the interest card `card` draws the symbol `symbol`: drawn as a card of the keyboard
    // interest with its title and detail and that symbol is, apart from the focus ring along its edge.
    static bool drawnWithSymbol(TourInterestCard& card, const QString& symbol)
    {
        TourInterestCard twin(symbol, card.text(), card.accessibleDescription(), [](Appearance a) {
            return Palette::tourHighlight(int(ProductJourney::Interest::keyboard), a);
        });
        twin.resize(card.size());
        const QRect inner = card.rect().adjusted(4, 4, -4, -4);
        return differingPixels(renderOver(card, onboardingBackground(false)).copy(inner),
                               renderOver(twin, onboardingBackground(false)).copy(inner)) == 0;
    }
    // The title the writing demos' card shows.
    QString demoTitle() const
    {
        auto* title = ::find<QLabel>(demoView(), QStringLiteral("product-demo-title"));
        return title != nullptr ? title->text() : QString();
    }
    TintedLabel* demoDetail() const { return find<TintedLabel>(QStringLiteral("onboarding-demo-detail")); }
    // Whether the explore page is drawn tightened: its parts 10 apart and its detail at 14 px.
    bool exploreIsCompact() const
    {
        TourExplorePage* explore = explorePage();
        const bool tight = explore->layout()->spacing() == 10;
        EXPECT_EQ(demoDetail()->font().pixelSize(), tight ? 14 : 16);
        return tight;
    }
    // How far the shown page has faded in, as it is drawn.
    double pageFade() const
    {
        // At rest the page is drawn without its effect, whose own opacity then means nothing.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(page()->graphicsEffect());
        return effect != nullptr && effect->isEnabled() ? effect->opacity() : 1.0;
    }

    void click(const QString& name)
    {
        auto* button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::processEvents();
    }

    std::shared_ptr<FixedAppearanceSource> source = std::make_shared<FixedAppearanceSource>();
    KitEnvironment environment{source, clock};
    std::unique_ptr<ProductOnboardingView> tour;
    int writes = 0;
};

// The primary button walks the whole tour, one write per press, and completes it once at the end.
TEST_F(ProductTourTest, ThePrimaryButtonWalksTheTourAndCompletesItOnce)
{
    open();
    const QStringList titles = {
        QStringLiteral("Hello there"), QStringLiteral("Learn more"), QStringLiteral("Next"),
        QStringLiteral("Next"),        QStringLiteral("Next"),       QStringLiteral("Next"),
        QStringLiteral("Next"),        QStringLiteral("Continue"),   QStringLiteral("Start exploring")};
    const std::vector<ProductJourney> positions = {{Page::welcome, Demo::interpretation, false},
                                                   {Page::interests, Demo::interpretation, false},
                                                   {Page::explore, Demo::interpretation, false},
                                                   {Page::explore, Demo::conversation, false},
                                                   {Page::explore, Demo::appAudio, false},
                                                   {Page::explore, Demo::video, false},
                                                   {Page::explore, Demo::speak, false},
                                                   {Page::explore, Demo::read, false},
                                                   {Page::ready, Demo::read, false}};
    int completions = 0;
    QObject::connect(model.get(), &AppModel::productJourneyChanged,
                     [this, &completions] { completions += model->productJourney() ? 0 : 1; });
    for (qsizetype i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(titles[i].toStdString());
        EXPECT_EQ(journey(), positions[std::size_t(i)]);
        EXPECT_EQ(nextButton()->text(), titles[i]);
        EXPECT_EQ(nextButton()->accessibleName(), titles[i]);
        EXPECT_EQ(nextButton()->objectName(), QStringLiteral("onboarding-next"));
        const int before = writes;
        click(QStringLiteral("onboarding-next"));
        EXPECT_EQ(writes, before + 1);
        settleFade();
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(model->productJourney(), std::nullopt);
    settings->sync();
    EXPECT_EQ(settings->value(QStringLiteral("product.guide.v1")).toBool(), true);
    // The tour keeps showing the ready page while its window takes it away.
    ASSERT_NE(heading(), nullptr);
    EXPECT_EQ(heading()->titleLabel()->text(), QStringLiteral("Try it. Make yourself at home."));
}

TEST_F(ProductTourTest, SkipGoesToReadyAndCloseEndsAReplay)
{
    open();
    // Welcome, first run: Skip is there but neither seen nor pressed; Back is not there at all.
    EXPECT_FALSE(skipIsSeen());
    EXPECT_FALSE(skipButton()->isEnabled());
    EXPECT_EQ(skipButton()->text(), QStringLiteral("Skip"));
    EXPECT_EQ(skipButton()->objectName(), QStringLiteral("onboarding-skip"));
    EXPECT_GE(skipButton()->width(), 38);
    EXPECT_GE(skipButton()->height(), 38);

    AppModelTesting::placeProductJourney(*model, ProductJourney{Page::explore, Demo::video, false});
    EXPECT_TRUE(skipIsSeen());
    click(QStringLiteral("onboarding-skip"));
    EXPECT_EQ(journey(), (ProductJourney{Page::ready, Demo::video, false}));
    // Skip on ready stays; the primary button there completes.
    const int before = writes;
    click(QStringLiteral("onboarding-skip"));
    EXPECT_EQ(journey(), (ProductJourney{Page::ready, Demo::video, false}));
    EXPECT_EQ(writes, before);
    // Back from ready returns to the last demo.
    click(QStringLiteral("onboarding-back"));
    EXPECT_EQ(journey(), (ProductJourney{Page::explore, Demo::read, false}));

    // Replaying, Close is there on the welcome page and ends the tour at once; Back stays away.
    AppModelTesting::placeProductJourney(*model, ProductJourney{Page::welcome, Demo::interpretation, true});
    settleFade();
    EXPECT_TRUE(skipIsSeen());
    EXPECT_TRUE(skipButton()->isEnabled());
    EXPECT_EQ(skipButton()->text(), QStringLiteral("Close"));
    EXPECT_EQ(skipButton()->accessibleName(), QStringLiteral("Close"));
    EXPECT_FALSE(backButton()->isVisible());
    click(QStringLiteral("onboarding-skip"));
    EXPECT_EQ(model->productJourney(), std::nullopt);
    settings->sync();
    EXPECT_EQ(settings->value(QStringLiteral("product.guide.v1")).toBool(), true);
}

TEST_F(ProductTourTest, BackOnTheWelcomePageIsNeitherSeenNorPressedNorRead)
{
    open();
    FeatureControl* back = backButton();
    EXPECT_EQ(back->objectName(), QStringLiteral("onboarding-back"));
    EXPECT_FALSE(back->isVisible());
    EXPECT_FALSE(back->isEnabled());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(back);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);
    std::vector<std::pair<QAccessible::Role, QString>> read;
    collect(QAccessible::queryAccessibleInterface(tour.get()), read);
    for (const auto& [role, name] : read) {
        EXPECT_NE(name, QStringLiteral("Back"));
    }
    // It keeps its place: the bar does not move when it comes.
    const QPoint skip = skipButton()->pos();
    back->click();
    EXPECT_EQ(journey(), ProductJourney{});

    AppModelTesting::placeProductJourney(*model, ProductJourney{Page::interests, Demo::interpretation, false});
    EXPECT_TRUE(back->isVisible());
    EXPECT_TRUE(back->isEnabled());
    EXPECT_EQ(back->toolTip(), QStringLiteral("Back"));
    EXPECT_EQ(skipButton()->pos(), skip);
    click(QStringLiteral("onboarding-back"));
    EXPECT_EQ(journey(), ProductJourney{});
}

// Choosing "Send messages" opens its pair; Back walks the demos across pairs to the interests.
TEST_F(ProductTourTest, InterestsOpenTheirPairAndBackWalksAcrossPairs)
{
    open();
    click(QStringLiteral("onboarding-next"));
    settleFade();
    ASSERT_EQ(journey().page, Page::interests);
    auto* card = find<TourInterestCard>(QStringLiteral("onboarding-interest-2"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(), QStringLiteral("Send messages"));
    EXPECT_EQ(card->accessibleDescription(), QStringLiteral("Speak to write. Translate text where you work."));
    EXPECT_TRUE(drawnWithSymbol(*card, QStringLiteral("bubble.left.and.bubble.right")));
    EXPECT_FALSE(drawnWithSymbol(*card, QStringLiteral("keyboard")));
    const int before = writes;
    click(QStringLiteral("onboarding-interest-2"));
    EXPECT_EQ(writes, before + 1);
    settleFade();
    EXPECT_EQ(journey(), (ProductJourney{Page::explore, Demo::speak, false}));

    TourExplorePage* explore = explorePage();
    ASSERT_NE(explore, nullptr);
    ASSERT_EQ(explore->findChildren<TourInterestChip*>().size(), 3);
    for (int i = 0; i < 3; ++i) {
        TourInterestChip* interest = chip(i);
        ASSERT_NE(interest, nullptr) << i;
        EXPECT_EQ(interest->isChecked(), i == 2);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(interest)->state().checked, i == 2);
    }
    const QList<TourDemoRow*> rows = demoRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->text(), QStringLiteral("Speak and translate"));
    EXPECT_TRUE(drawnAsNumber(*rows[0], 1));
    EXPECT_FALSE(drawnAsNumber(*rows[0], 2));
    EXPECT_TRUE(rows[0]->isChecked());
    EXPECT_EQ(rows[0]->objectName(), QStringLiteral("onboarding-demo-4"));
    EXPECT_EQ(rows[1]->text(), QStringLiteral("Translate selected text"));
    EXPECT_TRUE(drawnAsNumber(*rows[1], 2));
    EXPECT_FALSE(drawnAsNumber(*rows[1], 1));
    EXPECT_FALSE(rows[1]->isChecked());
    const QColor current = Palette::tourHighlight(int(ProductJourney::Interest::keyboard), Appearance::light);
    EXPECT_LE(std::abs(ink(*rows[0]).red() - current.red()) + std::abs(ink(*rows[0]).green() - current.green()) +
                  std::abs(ink(*rows[0]).blue() - current.blue()),
              6)
        << ink(*rows[0]).name().toStdString();
    const QColor other = over(Palette::secondary(Appearance::light), OnboardingPalette::surface(Appearance::light));
    EXPECT_LE(std::abs(ink(*rows[1]).red() - other.red()) + std::abs(ink(*rows[1]).green() - other.green()) +
                  std::abs(ink(*rows[1]).blue() - other.blue()),
              6)
        << ink(*rows[1]).name().toStdString();
    EXPECT_EQ(demoDetail()->text(), QStringLiteral("Speak your language. Send your reply in theirs."));
    ASSERT_NE(demoView(), nullptr);
    EXPECT_EQ(demoTitle(), QStringLiteral("Message practice"));

    // A row picks its demo: a new card, the check mark moves.
    ProductDemoView* speakCard = demoView();
    click(QStringLiteral("onboarding-demo-5"));
    EXPECT_EQ(journey(), (ProductJourney{Page::explore, Demo::read, false}));
    EXPECT_NE(demoView(), speakCard);
    EXPECT_EQ(demoTitle(), QStringLiteral("Translate selected text"));
    EXPECT_FALSE(demoRows()[0]->isChecked());
    EXPECT_TRUE(demoRows()[1]->isChecked());
    EXPECT_EQ(explorePage(), explore) << "demos change within the page";

    // "Watch videos" from the chip bar, then Back from appAudio lands on conversation, with its pair.
    click(QStringLiteral("onboarding-interest-1"));
    EXPECT_EQ(journey(), (ProductJourney{Page::explore, Demo::appAudio, false}));
    click(QStringLiteral("onboarding-back"));
    EXPECT_EQ(journey(), (ProductJourney{Page::explore, Demo::conversation, false}));
    ASSERT_EQ(demoRows().size(), 2);
    EXPECT_EQ(demoRows()[0]->objectName(), QStringLiteral("onboarding-demo-0"));
    EXPECT_EQ(demoRows()[1]->objectName(), QStringLiteral("onboarding-demo-1"));
    EXPECT_TRUE(demoRows()[1]->isChecked());
    EXPECT_TRUE(chip(0)->isChecked());
    click(QStringLiteral("onboarding-back"));
    EXPECT_EQ(journey(), (ProductJourney{Page::explore, Demo::interpretation, false}));
    click(QStringLiteral("onboarding-back"));
    EXPECT_EQ(journey(), (ProductJourney{Page::interests, Demo::interpretation, false}));
    settleFade();
    EXPECT_EQ(explorePage(), nullptr);
}

// The dots count all six demos, whichever interest led there.
TEST_F(ProductTourTest, TheDotsShowThePositionAmongAllDemos)
{
    open();
    EXPECT_FALSE(progress()->isVisible());
    AppModelTesting::placeProductJourney(*model, ProductJourney{Page::explore, Demo::video, false});
    EXPECT_TRUE(progress()->isVisible());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(progress());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("4 / 6"));
    AppModelTesting::placeProductJourney(*model, ProductJourney{Page::ready, Demo::video, false});
    EXPECT_FALSE(progress()->isVisible());
}

struct HeightCase
{
    int height;
    bool compact;
};

class ProductTourHeightTest : public ProductTourTest, public ::testing::WithParamInterface<HeightCase>
{
};

// Below 590 px of page area the explore page tightens everything; at 590 it does not.
TEST_P(ProductTourHeightTest, ThePageAreaHeightDecidesCompact)
{
    const HeightCase& c = GetParam();
    AppModelTesting::placeProductJourney(*model, ProductJourney{Page::explore, Demo::interpretation, false});
    open(QSize(1000, 900));
    const int chrome = tour->height() - pageArea()->height();
    tour->resize(1000, c.height + chrome);
    QCoreApplication::processEvents();
    ASSERT_EQ(pageArea()->height(), c.height);
    TourExplorePage* explore = explorePage();
    ASSERT_NE(explore, nullptr);
    EXPECT_EQ(exploreIsCompact(), c.compact);
    EXPECT_EQ(explore->layout()->spacing(), c.compact ? 10 : 18);
    // The chips and the rows are padded less when compact, the chips' symbols smaller.
    const TourInterestChip* interest = chip(0);
    EXPECT_EQ(interest->height(), 2 * TourInterestChip::verticalPadding(c.compact) +
                                      int(TourInterestChip::symbolPixels(c.compact)) +
                                      TourInterestChip::spacing(c.compact) + interest->fontMetrics().height());
    const TourDemoRow* row = demoRows()[0];
    EXPECT_EQ(row->height(),
              2 * TourDemoRow::padding(c.compact) + std::max(TourDemoRow::badgeEdge, row->fontMetrics().height()));
    EXPECT_EQ(::find(demoView(), QStringLiteral("product-demo-header"))->layout()->contentsMargins().top(),
              c.compact ? 8 : 16);
    // The page fills the area exactly; the explore column is centred in it, at most 568 wide.
    EXPECT_EQ(page()->geometry(), pageArea()->rect());
    EXPECT_EQ(explore->width(), 568);
    EXPECT_EQ(explore->mapTo(page(), QPoint(0, 0)).x(), (1000 - 568) / 2);
    // The card sits 24 in from the column's sides.
    EXPECT_EQ(demoView()->geometry().left(), 24);
    EXPECT_EQ(demoView()->geometry().right(), 568 - 24 - 1);
}

INSTANTIATE_TEST_SUITE_P(Heights, ProductTourHeightTest,
                         ::testing::Values(HeightCase{589, true}, HeightCase{590, false}, HeightCase{480, true},
                                           HeightCase{700, false}));

// A new page fades in over 0.18 s and is half in at 0.09 s; under reduce motion it is there at once.
TEST_F(ProductTourTest, PagesFadeInUnlessMotionIsReduced)
{
    open();
    EXPECT_NEAR(pageFade(), 1.0, 1e-9) << "the first page is simply there";
    click(QStringLiteral("onboarding-next"));
    EXPECT_EQ(pageFade(), 0.0);
    clock->advance(90ms);
    QCoreApplication::processEvents();
    // The effect takes the fade's value at each frame.
    EXPECT_NEAR(pageFade(), 0.5, 0.1);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(page()->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->isEnabled());
    EXPECT_NEAR(effect->opacity(), 0.5, 0.1);
    clock->advance(100ms);
    QCoreApplication::processEvents();
    EXPECT_NEAR(pageFade(), 1.0, 1e-9);
    EXPECT_FALSE(effect->isEnabled());

    // Demos change within the explore page without a fade.
    click(QStringLiteral("onboarding-next"));
    settleFade();
    click(QStringLiteral("onboarding-next"));
    EXPECT_EQ(journey().demo, Demo::conversation);
    EXPECT_NEAR(pageFade(), 1.0, 1e-9);

    source->setReduceMotion(true);
    click(QStringLiteral("onboarding-back"));
    click(QStringLiteral("onboarding-back"));
    EXPECT_EQ(journey().page, Page::interests);
    EXPECT_NEAR(pageFade(), 1.0, 1e-9);
    EXPECT_FALSE(qobject_cast<QGraphicsOpacityEffect*>(page()->graphicsEffect())->isEnabled());
}

// Return anywhere in the tour presses the primary button, once per press, whatever has the focus.
TEST_F(ProductTourTest, ReturnPressesThePrimaryButtonOncePerPress)
{
    open();
    tour->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tour.get()));
    int presses = 0;
    QObject::connect(nextButton(), &QAbstractButton::clicked, [&presses] { ++presses; });
    QTest::keyClick(tour.get(), Qt::Key_Return);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(journey().page, Page::interests);
    QTest::keyClick(tour.get(), Qt::Key_Enter);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(journey().page, Page::explore);

    // With the focus on the button itself, or on a demo row, still one press.
    nextButton()->setFocus();
    QTest::keyClick(nextButton(), Qt::Key_Return);
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(journey().demo, Demo::conversation);
    TourDemoRow* row = demoRows()[0];
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Return);
    EXPECT_EQ(presses, 4);
    EXPECT_EQ(journey().demo, Demo::appAudio);
}

// A page as assistive technology reads it: its heading, its choices and its primary button.
TEST_F(ProductTourTest, APageReadsItsHeadingAndItsPrimaryButton)
{
    open();
    const auto read = [this] {
        std::vector<std::pair<QAccessible::Role, QString>> elements;
        collect(QAccessible::queryAccessibleInterface(tour.get()), elements);
        return elements;
    };
    const auto contains = [](const std::vector<std::pair<QAccessible::Role, QString>>& elements, QAccessible::Role role,
                             const QString& name) {
        return std::find(elements.begin(), elements.end(), std::make_pair(role, name)) != elements.end();
    };
    auto elements = read();
    EXPECT_TRUE(contains(elements, QAccessible::Heading, QStringLiteral("Welcome to Quibrel")));
    EXPECT_TRUE(contains(elements, QAccessible::Button, QStringLiteral("Hello there")));

    click(QStringLiteral("onboarding-next"));
    settleFade();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    elements = read();
    EXPECT_TRUE(contains(elements, QAccessible::Heading, QStringLiteral("Something for you.")));
    EXPECT_TRUE(contains(elements, QAccessible::Button, QStringLiteral("Learn more")));
    EXPECT_TRUE(contains(elements, QAccessible::Button, QStringLiteral("Live conversation")));
    EXPECT_FALSE(contains(elements, QAccessible::Heading, QStringLiteral("Welcome to Quibrel")));
}

// Every page, and the explore page with each demo, light and dark, in a window of the main window's
// default size: the page background, the welcome gradient, the interest tints.
TEST_F(ProductTourTest, EveryPageLooksItsPart)
{
    open();
    const auto shoot = [this](const QString& name) {
        settleFade();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return screenshotsInLightAndDark(*tour, *source, name, onboardingBackground);
    };

    LightAndDark shots = shoot(QStringLiteral("product-tour-welcome"));
    EXPECT_TRUE(welcomeBackground()->isVisible());
    ASSERT_NE(artwork(), nullptr);
    EXPECT_TRUE(artwork()->accessibleName().isEmpty());
    // The welcome gradient: pale blue at the top, not the plain page background.
    EXPECT_FALSE(pixelNear(shots.light, 4, 4, productTourTestOnboardingBackground(false), 2));

    click(QStringLiteral("onboarding-next"));
    shots = shoot(QStringLiteral("product-tour-interests"));
    EXPECT_FALSE(welcomeBackground()->isVisible());
    for (const bool dark : {false, true}) {
        const QImage& image = dark ? shots.dark : shots.light;
        EXPECT_TRUE(pixelNear(image, 4, 4, productTourTestOnboardingBackground(dark)));
        for (int i = 0; i < 3; ++i) {
            auto* card = find<TourInterestCard>(QStringLiteral("onboarding-interest-%1").arg(i));
            ASSERT_NE(card, nullptr);
            const QPoint inside = card->mapTo(tour.get(), QPoint(card->width() / 2, 4));
            QColor fill = Palette::tourHighlight(i, dark ? Appearance::dark : Appearance::light);
            fill.setAlphaF(0.13f);
            EXPECT_TRUE(
                pixelNear(image, inside.x(), inside.y(), over(fill, productTourTestOnboardingBackground(dark)), 4))
                << "interest " << i << (dark ? " dark" : " light");
        }
    }

    for (const Demo demo : ProductJourney::allDemos) {
        AppModelTesting::placeProductJourney(*model, ProductJourney{Page::explore, demo, false});
        shots = shoot(QStringLiteral("product-tour-explore-%1").arg(int(demo)));
        TourExplorePage* explore = explorePage();
        ASSERT_NE(explore, nullptr);
        for (const bool dark : {false, true}) {
            const QImage& image = dark ? shots.dark : shots.light;
            const Appearance a = dark ? Appearance::dark : Appearance::light;
            // The chip bar's surface between the chips' fills, and the selected chip's tint.
            QWidget* chipBar = find(QStringLiteral("onboarding-interest-bar"));
            const QPoint bar = chipBar->mapTo(tour.get(), QPoint(chipBar->width() / 2, 2));
            EXPECT_TRUE(pixelNear(image, bar.x(), bar.y(), OnboardingPalette::surface(a), 3));
            TourInterestChip* selected = chip(int(demo) / 2);
            const QPoint inChip = selected->mapTo(tour.get(), QPoint(4, selected->height() / 2));
            QColor fill = Palette::tourHighlight(int(demo) / 2, a);
            fill.setAlphaF(0.16f);
            EXPECT_TRUE(pixelNear(image, inChip.x(), inChip.y(), over(fill, OnboardingPalette::surface(a)), 4));
        }
    }

    AppModelTesting::placeProductJourney(*model, ProductJourney{Page::ready, Demo::read, false});
    shots = shoot(QStringLiteral("product-tour-ready"));
    ASSERT_NE(heading(), nullptr);
    EXPECT_EQ(heading()->titleLabel()->text(), QStringLiteral("Try it. Make yourself at home."));
}

// In a window of the main window's smallest size, the explore page still fits its whole column.
TEST_F(ProductTourTest, TheSmallestWindowStillHoldsTheExplorePage)
{
    open(QSize(850, 640));
    for (const Demo demo : ProductJourney::allDemos) {
        AppModelTesting::placeProductJourney(*model, ProductJourney{Page::explore, demo, false});
        settleFade();
        QCoreApplication::processEvents();
        SCOPED_TRACE(int(demo));
        TourExplorePage* explore = explorePage();
        ASSERT_NE(explore, nullptr);
        EXPECT_TRUE(exploreIsCompact());
        EXPECT_GE(explore->height(), explore->heightForWidth(explore->width()));
        EXPECT_GE(demoView()->height(), demoView()->heightForWidth(demoView()->width()));
        EXPECT_GE(explore->mapTo(pageArea(), QPoint(0, 0)).y(), 0);
    }
    screenshotsInLightAndDark(*tour, *source, QStringLiteral("product-tour-explore-smallest"), onboardingBackground);
}

} // namespace
