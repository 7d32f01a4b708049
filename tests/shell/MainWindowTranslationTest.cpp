#include "support/AppModelFixture.h"
#include "support/FakeService.h"

#include "shell/MainWindow.h"
#include "translation/TranslationModel.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/translation/TranslationView.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// The main window over the central model of fakes, signed in: the three translation pages.
class MainWindowTranslation : public AppModelFixture
{
public:
    void SetUp() override
    {
        environment.install();
        seenGuidesWithAnAccount();
        serveSync();
        storeSession();
        start();
        ASSERT_EQ(model->account()->userID(), user);
        window = std::make_unique<MainWindow>(*model, clock);
        window->show();
    }

    void TearDown() override { window.reset(); }

    std::shared_ptr<FixedAppearanceSource> appearance = std::make_shared<FixedAppearanceSource>();
    KitEnvironment environment{appearance, clock};
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTranslation, EachTranslationPageShowsAFreshScreenOfItsFeature)
{
    model->setPage(AppModel::Page::home);
    EXPECT_EQ(window->translationPage(), nullptr);

    struct Step
    {
        AppModel::Page page;
        TranslationFeature feature;
    };
    QPointer<TranslationView> before;
    for (const Step step : {Step{AppModel::Page::translation, TranslationFeature::live},
                            Step{AppModel::Page::crossApp, TranslationFeature::crossApp},
                            Step{AppModel::Page::localVideo, TranslationFeature::localVideo}}) {
        model->setPage(step.page);
        TranslationView* view = window->translationPage();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->feature(), step.feature);
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(view->content(), TranslationView::Content::start);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(before.isNull()) << "the page of the feature before is gone";
        before = view;
    }

    model->setPage(AppModel::Page::home);
    EXPECT_EQ(window->translationPage(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull());
}

// A window made before it shows, as at start-up while the stored session is read, makes no screen
// for its page until it shows.
TEST_F(MainWindowTranslation, AHiddenWindowMakesItsPagesScreenWhenItShows)
{
    model->setPage(AppModel::Page::crossApp);
    MainWindow hidden(*model, clock);
    EXPECT_EQ(hidden.translationPage(), nullptr);
    model->setPage(AppModel::Page::localVideo);
    EXPECT_EQ(hidden.translationPage(), nullptr);

    hidden.show();
    ASSERT_NE(hidden.translationPage(), nullptr);
    EXPECT_EQ(hidden.translationPage()->feature(), TranslationFeature::localVideo);
    EXPECT_TRUE(hidden.translationPage()->isVisible());
}

} // namespace
