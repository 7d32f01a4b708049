#include "support/AppModelFixture.h"

#include "ShownScreen.h"

#include "shell/MainWindow.h"
#include "support/AppModelTesting.h"
#include "support/FindWidget.h"
#include "ui/dictation/InputJourneyView.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/FeatureControl.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/main/ResultView.h"
#include "ui/onboarding/OnboardingPrimaryButton.h"
#include "ui/onboarding/ProductOnboardingView.h"
#include "ui/translation/TranslationView.h"

#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QTest>

namespace {

// The main window over the central model of fakes, offscreen, with the kit on the model's clock.
class MainWindowTest : public AppModelFixture
{
public:
    void SetUp() override
    {
        environment.install();
        // No product tour at start-up.
        settings->setValue(QStringLiteral("product.guide.v1"), true);
        start();
        ASSERT_EQ(model->productJourney(), std::nullopt);
    }

    std::shared_ptr<FixedAppearanceSource> appearance = std::make_shared<FixedAppearanceSource>();
    KitEnvironment environment{appearance, clock};
};

// While the voice-input guide is open and no product tour is, the guide is the window's whole
// content for a signed-in user; closing it brings the page back.
TEST_F(MainWindowTest, ShowsTheGuideAsItsWholeContentWhileItIsOpen)
{
    openStore();
    MainWindow window(*model, clock);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget* columns = find<QSplitter>(&window, QStringLiteral("columns"));
    ASSERT_NE(columns, nullptr);
    EXPECT_TRUE(columns->isVisible());
    EXPECT_EQ(window.findChild<InputJourneyView*>(), nullptr);

    AppModelTesting::placeInputJourney(*model, InputJourney{});
    const QPointer<InputJourneyView> guide = shownIn<InputJourneyView>(window, QStringLiteral("inputJourney"));
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->geometry(), window.rect());
    EXPECT_FALSE(columns->isVisible());

    // A tour takes precedence; the guide comes back, new, once it has gone.
    AppModelTesting::placeProductJourney(*model, ProductJourney{});
    EXPECT_EQ(shownScreen(window), ShownScreen::tour);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guide.isNull());
    AppModelTesting::placeProductJourney(*model, std::nullopt);
    EXPECT_EQ(shownScreen(window), ShownScreen::guide);

    // Back on the overview closes it from its own button.
    QTest::mouseClick(
        find(shownIn<InputJourneyView>(window, QStringLiteral("inputJourney")), QStringLiteral("journey-back")),
        Qt::LeftButton);
    EXPECT_EQ(shownScreen(window), ShownScreen::columns);
    EXPECT_EQ(model->page(), AppModel::Page::translation);
    // The page comes back: the translation screen, which carries its own title.
    EXPECT_NE(shownIn<TranslationView>(window), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChild<InputJourneyView*>(), nullptr);
}

// While the product tour runs it is the window's whole content, ahead of the guide; completing it
// from its own button stores that it was seen and brings back what the tour covered.
TEST_F(MainWindowTest, ShowsTheTourAsItsWholeContentUntilItIsCompleted)
{
    openStore();
    MainWindow window(*model, clock);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.findChild<ProductOnboardingView*>(), nullptr);

    AppModelTesting::placeInputJourney(*model, InputJourney{});
    ASSERT_EQ(shownScreen(window), ShownScreen::guide);
    settings->remove(QStringLiteral("product.guide.v1"));
    AppModelTesting::placeProductJourney(
        *model, ProductJourney{ProductJourney::Page::ready, ProductJourney::Demo::read, false});
    ProductOnboardingView* tour = shownIn<ProductOnboardingView>(window, QStringLiteral("onboarding"));
    ASSERT_NE(tour, nullptr);
    EXPECT_EQ(tour->geometry(), window.rect());
    EXPECT_EQ(shownScreen(window), ShownScreen::tour);

    auto* next = find<QAbstractButton>(tour, QStringLiteral("onboarding-next"));
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    EXPECT_EQ(model->productJourney(), std::nullopt);
    EXPECT_EQ(shownIn<ProductOnboardingView>(window), nullptr);
    settings->sync();
    EXPECT_EQ(settings->value(QStringLiteral("product.guide.v1")).toBool(), true);
    EXPECT_EQ(shownScreen(window), ShownScreen::guide);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChild<ProductOnboardingView*>(), nullptr);

    // Replaying opens a new tour over the page.
    AppModelTesting::placeInputJourney(*model, std::nullopt);
    model->journeys()->replayProductJourney();
    EXPECT_EQ(shownScreen(window), ShownScreen::tour);
    EXPECT_EQ(model->productJourney()->replay, true);
}

} // namespace

namespace {

// The last-result sheet opens over the window while the model asks for it, new each time, so that
// its copy button starts afresh; clearing the flag closes it.
TEST_F(MainWindowTest, PresentsTheLastResultWhileTheModelAsksForIt)
{
    openStore();
    MainWindow window(*model, clock);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.findChild<ResultView*>(), nullptr);

    model->dictation()->setShowLastResult(true);
    const QPointer<ResultView> first = shownIn<ResultView>(window);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowModality(), Qt::WindowModal);
    EXPECT_EQ(first->parentWidget()->window(), &window);

    QTest::mouseClick(find<ActionButton>(first, QStringLiteral("resultDone")), Qt::LeftButton);
    EXPECT_FALSE(model->dictation()->showLastResult());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(window.findChild<ResultView*>(), nullptr);

    model->dictation()->setShowLastResult(true);
    const QPointer<ResultView> second = shownIn<ResultView>(window);
    ASSERT_NE(second, nullptr);
    model->dictation()->setShowLastResult(false);
    EXPECT_TRUE(second.isNull() || !second->isVisible());
}

} // namespace
